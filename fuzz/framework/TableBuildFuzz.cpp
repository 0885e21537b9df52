// Any bytes as a table handed in at run time, for a plain row and a derived battle row.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "framework/ConfigManager.h"
#include "framework/Lang.h"
#include "framework/rows/BattleRangeEffectConfig.h"
#include "framework/rows/ItemConfig.h"
#include "platform/engine/Log.h"

// Loads the input as the run-time JSON of two row types in turn, through the shared ConfigManager.
// Each type has its own try block, so a std::exception from the first does not skip the second.
// Clear then runs on both paths, before the next input uses the same instance.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs on the first input only, so this set-up is done once per
    // process.
    static const bool once = [] {
        Engine::Log::SetSinks({});
        Core::Lang::LoadFromText("@x\n文本");
        return true;
    }();
    (void)once;
    const std::string json(reinterpret_cast<const char*>(data), size);
    auto& configs = Core::ConfigManager::Instance();
    try {
        configs.SetRuntimeJson<ItemConfig>(json);
        for (const auto& row : configs.GetConfigs<ItemConfig>()) (void)row->name.size();
    } catch (const std::exception&) {
    }
    try {
        configs.SetRuntimeJson<BattleSystem::BattleRangeEffectConfig>(json);
        (void)configs.SearchConfig<BattleSystem::BattleRangeEffectConfig>(
            "collision", [](int64_t, const Core::Object& v) { return v.has_value(); });
    } catch (const std::exception&) {
    }
    configs.Clear();
    return 0;
}
