#pragma once
// Shared expectations of the end-to-end boot suites: CDN faults, the boot's log lines and stage
// texts, and the installed byte source.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/gameres/CdnServer.h"
#include "hotfix/HotfixAssetProvider.h"
#include "hotfix/HotfixLauncher.h"
#include "update/KestrelLauncher.h"
#include "tests/e2e/BootFixture.h"

namespace E2E {

using Strings = std::vector<std::string>;

// Requests whose path contains `pattern` answered with HTTP 500, the first `limit` of them (-1 all).
inline GameRes::CdnFaults Failing(double share, int64_t limit = -1, std::string pattern = "") {
    GameRes::CdnFaults faults;
    faults.failShare = share;
    faults.faultLimit = limit;
    faults.faultPattern = std::move(pattern);
    return faults;
}

inline const char* const kResourceFailurePrefix = "[GameEntry] 资源更新失败（第 ";

// The packaged file reader asks the launcher's resource package first.
inline bool ProviderIsPackage() {
    const auto* source = Game::AOT::HotfixLauncher::DllBytesProvider.target<Game::AOT::HotfixAssetProvider>();
    return source && source->Package() && source->Package() == Game::AOT::KestrelLauncher::Package();
}

// The stage texts the boot itself sets, in the order seen at frame ends.
inline std::vector<Shown> BootStages(const std::vector<Shown>& shown) {
    std::vector<Shown> stages;
    for (const auto& s : shown)
        if (s.stage.starts_with("正在") && !s.stage.starts_with("正在下载")) stages.push_back(s);
    return stages;
}

// The stage text at the first of `lines` (StageAtLogSink's "<message> @ <stage>") beginning with
// each of `starts`, in turn; "<no line>" where none does.
inline Strings StagesAt(const Strings& lines, const Strings& starts) {
    Strings stages;
    for (const auto& start : starts) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
        stages.push_back(it == lines.end() ? "<no line>" : it->substr(it->rfind(" @ ") + 3));
    }
    return stages;
}

// The boot's "resource stage failed" lines among `errors`.
inline Strings ResourceFailureLines(const Strings& errors) {
    Strings lines;
    for (auto& e : errors)
        if (e.starts_with(kResourceFailurePrefix)) lines.push_back(e);
    return lines;
}

}  // namespace E2E
