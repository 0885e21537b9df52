#pragma once
// A named switch whose value selects clips; its name list starts empty (present).

#include <optional>
#include <string>
#include <vector>

namespace RadurOdedur::Configs {

class AudioSwitch final {
public:
    std::optional<std::vector<std::string>> SwitchNames = std::vector<std::string>{};  // present and empty
    std::string DefaultSwitch{};
    float CooldownTime = 0.0f;
};

}  // namespace RadurOdedur::Configs
