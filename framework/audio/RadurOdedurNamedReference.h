#pragma once
// A reference to another record by name.

#include <string>

namespace RadurOdedur::Configs {

class RadurOdedurNamedReference final {
public:
    std::string Name{};
};

}  // namespace RadurOdedur::Configs
