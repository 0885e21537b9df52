#pragma once
// The project folders that hold resources, for game code and tools. Nothing in the framework
// reads them.

#include <array>
#include <string_view>

namespace Core {

class ResourceRoots final {
public:
    ResourceRoots() = delete;

    static constexpr std::string_view Target = "Assets/GameRes";
    static constexpr std::array<std::string_view, 3> Editor = {"Assets/GameRes", "Assets/resources",
                                                               "Assets/Resources"};
};

}  // namespace Core
