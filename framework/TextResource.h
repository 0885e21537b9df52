#pragma once
// A text resource handed out by the resource loaders: its name (file name without folder and
// extension, so ItemConfig.json is "ItemConfig") and its whole content.
//
// Loaders hand out shared, immutable resources; a null TextResourcePtr means "none".

#include <memory>
#include <string>

namespace Core {

struct TextResource {
    std::string name;
    std::string text;
};

using TextResourcePtr = std::shared_ptr<const TextResource>;

}  // namespace Core
