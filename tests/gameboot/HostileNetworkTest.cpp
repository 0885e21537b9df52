// gameboot against a hostile network: CDN roots that drip the hot-update module, and policy files,
// version records and manifests whose bodies are oversized or never end. The roots are the package
// tool's CDN server in this process (the server `gameres serve` runs), so that each test can choose
// its faults and check which requests met them; the host is the real program, headless or on a
// terminal, checked from its log, its screen, its exit code and its peak memory.

#include <regex>

#include "apps/gameres/CdnServer.h"
#include "tests/gameboot/GameBootFixture.h"
#include "tests/gameboot/TerminalRun.h"

namespace {

using namespace GameBootTest;

// Short limits, so that a drip fails within seconds: under 2 KiB/s for one second.
const std::vector<std::string> ShortFloor = {"--speed-floor", "2048", "--speed-floor-window", "1"};
// curl's own reason for a transfer under the floor, with the values in force.
constexpr const char* ShortFloorReason = "Less than 2048 bytes/sec transferred the last 1 seconds";

class HostileNetwork : public GameBootEndToEnd {
protected:
    // The suite's CDN folder with a remote policy file beside the package: a boot that reads it
    // logs "远端策略配置已生效" (the policy it holds keeps the launch file's values).
    static std::string Cdn() {
        const fs::path cdn = root_ / "cdn-hostile";
        if (!fs::exists(cdn)) {
            fs::copy(root_ / "cdn", cdn, fs::copy_options::recursive);
            std::ofstream(cdn / "app_config.json") << R"({"minAppVersion": "1.0.0", "forceUpdate": false})";
        }
        return cdn.string();
    }

    // The fault pattern of v2's hot-update module: its whole file and its patch from v1 (the boot
    // asks for the patch first and for the whole file when the patch cannot be had).
    static std::string ModuleFiles() {
        const std::string manifest = ReadFile(root_ / "cdn/v2/GameRes.manifest.json");
        std::smatch match;
        const std::regex entry(R"re("address": "Assets/GameRes/hotfix/Game\.Hotfix\.so", "file": "([^"]+)"[^}]*"patches": \[\s*\{[^}]*"file": "([^"]+)")re");
        if (!std::regex_search(manifest, match, entry)) return {};
        return match[1].str() + "|" + match[2].str();
    }

    static std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // The requests of `server` that met its faults.
    static std::vector<std::string> Faulted(const GameRes::CdnServer& server) {
        std::vector<std::string> paths;
        for (const auto& request : server.Requests())
            if (request.faulted) paths.push_back(request.path);
        return paths;
    }

    // The log's first line that holds `piece`, or "".
    static std::string LineWith(const std::string& log, const std::string& piece) {
        const size_t at = log.find(piece);
        if (at == std::string::npos) return "";
        const size_t begin = log.rfind('\n', at) + 1;  // npos + 1 is 0: the first line
        return log.substr(begin, log.find('\n', at) - begin);
    }
};

// The first root drips the module at 1 byte/s: each try of it fails at the floor and moves on to
// the second root, which delivers; the boot completes without a failure and runs v2.
TEST_F(HostileNetwork, ADrippingModuleMovesToTheNextRootAndV2Runs) {
    const std::string module = ModuleFiles();
    ASSERT_FALSE(module.empty()) << "v2's module and its patch are named in its manifest";
    GameRes::CdnServer dripping(Cdn(), {.faultPattern = module, .dripBytesPerSecond = 1});
    GameRes::CdnServer healthy(Cdn());
    dripping.Start(0);
    healthy.Start(0);
    auto app = AppFor("app-drip-next", dripping.BaseUrl() + "\", \"" + healthy.BaseUrl());

    auto boot = RunGameBoot(app, "data-drip-next", "--answers confirm --speed-floor 2048 --speed-floor-window 1");
    EXPECT_EQ(boot.code, 0) << boot.log << boot.errors;
    EXPECT_NE(boot.log.find("info [Game.Hotfix] Initialize, module version 2"), std::string::npos) << boot.log;
    EXPECT_NE(boot.log.find("info [Game.Hotfix] 登录界面已就绪"), std::string::npos);
    EXPECT_EQ(boot.log.find("资源更新失败"), std::string::npos) << boot.log;
    // The module was asked of the dripping root, and came from the healthy one.
    EXPECT_FALSE(Faulted(dripping).empty()) << "the drip never met a request";
    size_t fromHealthy = 0;
    for (const auto& request : healthy.Requests())
        if (module.find(request.path.substr(request.path.rfind('/') + 1)) != std::string::npos && request.status / 100 == 2)
            ++fromHealthy;
    EXPECT_GE(fromHealthy, 1u);
}

// The dripping root alone: every try of the module fails at the configured floor, and the
// terminal shows the failure dialog in seconds (with the default 30-second window the eight tries
// of the patch and the whole file would take four minutes); q quits from it.
TEST_F(HostileNetwork, ADrippingModuleOnTheOnlyRootShowsTheFailureDialog) {
    const std::string module = ModuleFiles();
    ASSERT_FALSE(module.empty());
    GameRes::CdnServer dripping(Cdn(), {.faultPattern = module, .dripBytesPerSecond = 1});
    dripping.Start(0);
    auto app = AppFor("app-drip-only", dripping.BaseUrl());

    TerminalRun terminal(With(GameBootArgs(app, "data-drip-only"), ShortFloor));
    ASSERT_TRUE(terminal.WaitFor("立即更新", 120)) << terminal.Screen();
    terminal.Type("\r");
    ASSERT_TRUE(terminal.WaitFor("资源更新失败，请检查网络连接后重试。", 90)) << terminal.Screen();
    EXPECT_TRUE(terminal.WaitFor("[Enter] 重试", 5)) << terminal.Screen();
    terminal.Type("q");
    const int status = terminal.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;

    const std::string log = LogOf("data-drip-only");
    EXPECT_EQ(Count(log, "error [GameEntry] 资源更新失败（第 "), 1u) << log;
    const std::string failure = LineWith(log, "error [GameEntry] 资源更新失败（第 1 次尝试）：");
    EXPECT_NE(failure.find(ShortFloorReason), std::string::npos) << log;
    EXPECT_NE(log.find("info [gameboot] 玩家按 q 退出。"), std::string::npos) << log;
    EXPECT_EQ(log.find("module version 2"), std::string::npos) << "v2's module never arrived";
    // Every try went to the module's files and only those met the drip.
    const auto faulted = Faulted(dripping);
    EXPECT_GE(faulted.size(), 2u) << "the patch and then the whole file were tried";
    for (const auto& path : faulted)
        EXPECT_NE(module.find(path.substr(path.rfind('/') + 1)), std::string::npos) << path;
}

// A body past its limit, announced (oversized, with a Content-Length) or never ending (chunked),
// on the first request of the remote policy file, the version record or the manifest. It is
// refused at the limit, so the host's memory stays near that of a clean boot; the policy's refusal
// keeps the built-in values and the boot goes on, the version record's and the manifest's fail the
// first attempt of the resource stage, whose retry then boots v2.
TEST_F(HostileNetwork, OversizedAndEndlessBodiesAreRefusedAtTheirLimits) {
    constexpr uint64_t MiB = 1 << 20;
    constexpr uint64_t ManifestLimit = 256 * MiB;
    struct Case {
        const char* label;
        const char* pattern;
        bool endless;
        int64_t excess;           // bytes added to the file when not endless
        const char* refusal;      // in the failure of the first attempt; none for the policy file
        uint64_t allowedGrowth;   // over a clean boot's peak memory
    };
    const Case cases[] = {
        {"policy, oversized", "app_config.json", false, 65536, nullptr, 32 * MiB},
        {"policy, endless", "app_config.json", true, 0, nullptr, 32 * MiB},
        {"version record, oversized", "GameRes.record.json", false, 4096, "response larger than 4096 bytes", 32 * MiB},
        {"version record, endless", "GameRes.record.json", true, 0, "response larger than 4096 bytes", 32 * MiB},
        {"manifest, oversized", "v2/GameRes.manifest.json$", false, ManifestLimit, "response larger than 268435456 bytes",
         32 * MiB},
        // The manifest's limit is large, and a body without a length is held in a string that grows
        // up to it (never past it) before it is refused.
        {"manifest, endless", "v2/GameRes.manifest.json$", true, 0, "response larger than 268435456 bytes",
         ManifestLimit + 32 * MiB},
    };

    GameRes::CdnServer clean(Cdn());
    clean.Start(0);
    const auto reference = RunGameBoot(AppFor("app-hostile-clean", clean.BaseUrl()), "data-hostile-clean", "--answers confirm");
    ASSERT_EQ(reference.code, 0) << reference.log << reference.errors;
    ASSERT_NE(reference.log.find("[ResourceServerConfig] 远端策略配置已生效"), std::string::npos) << reference.log;
    ASSERT_GT(reference.peakResidentBytes, 0u);

    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameRes::CdnFaults faults{.faultLimit = 1, .faultPattern = c.pattern};
        faults.endless = c.endless;
        faults.lengthChange = c.endless ? 0 : c.excess;
        GameRes::CdnServer server(Cdn(), faults);
        server.Start(0);
        const std::string name = "hostile-" + std::to_string(run++);
        auto boot = RunGameBoot(AppFor("app-" + name, server.BaseUrl()), "data-" + name, "--answers confirm,confirm");

        EXPECT_EQ(boot.code, 0) << boot.log << boot.errors;
        EXPECT_NE(boot.log.find("info [Game.Hotfix] Initialize, module version 2"), std::string::npos) << boot.log;
        ASSERT_EQ(Faulted(server).size(), 1u) << "the hostile body was asked for once";
        if (!c.refusal) {
            EXPECT_NE(boot.log.find("info [ResourceServerConfig] 远端策略配置不可用（" + server.BaseUrl() +
                                    "/app_config.json），沿用包内值。"),
                      std::string::npos)
                << boot.log;
            EXPECT_EQ(boot.log.find("远端策略配置已生效"), std::string::npos) << boot.log;
            EXPECT_EQ(boot.log.find("资源更新失败"), std::string::npos) << boot.log;
        } else {
            EXPECT_EQ(Count(boot.log, "error [GameEntry] 资源更新失败（第 "), 1u) << boot.log;
            const std::string failure = LineWith(boot.log, "error [GameEntry] 资源更新失败（第 1 次尝试）：");
            EXPECT_NE(failure.find(c.refusal), std::string::npos) << boot.log;
            EXPECT_NE(boot.log.find("[ResourceServerConfig] 远端策略配置已生效"), std::string::npos)
                << "the retry reads the policy";
        }
        EXPECT_LT(boot.peakResidentBytes, reference.peakResidentBytes + TestSupport::MemoryBound(c.allowedGrowth))
            << "peak " << boot.peakResidentBytes / MiB << " MiB, a clean boot's " << reference.peakResidentBytes / MiB
            << " MiB";
    }
}

}  // namespace
