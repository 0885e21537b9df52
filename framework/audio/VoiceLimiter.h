#pragma once
// Limits how many voices of a group play at once.

#include <cstdint>

namespace RadurOdedur::Configs {

class VoiceLimiter final {
public:
    int32_t VoiceRemovalRule = 2;
    int32_t MaxVoicesLimit = 1;
    float FadeOutTime = 0.1f;
};

}  // namespace RadurOdedur::Configs
