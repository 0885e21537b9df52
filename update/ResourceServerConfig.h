#pragma once
// ResourceServerConfig: the process-wide holder of the launch and update policy.
//
// The boot resets it when the boot component wakes, reads the built-in launch file with
// LoadBuiltinRoutine as its first step, and the update flow later applies the remote policy file
// with FetchRemoteRoutine (only `minAppVersion`, `forceUpdate`, `updateNotice` and `appStoreUrl`
// can change that way, so the remote file never moves the CDN roots the package uses).
//
//   co_await ResourceServerConfig::LoadBuiltinRoutine();
//   if (ResourceServerConfig::HasCdn()) Use(ResourceServerConfig::PrimaryCdnUrl());
//
// Nothing here stops the boot: every failure leaves the values already in Current(), records
// LastError() where the design says so and logs a "[ResourceServerConfig]" line.
//
// Lifetime: LoadBuiltinRoutine and Reset replace the Current() object; FetchRemoteRoutine changes
// the current object in place. A holder of the shared pointer therefore sees remote values but
// keeps the old values across a Reset.
//
// Main thread only; no locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "update/ResourceServerConfigData.h"

namespace Game::AOT {

class ResourceServerConfig final {
public:
    ResourceServerConfig() = delete;

    // Packaged-files relative path of the built-in launch file.
    static constexpr std::string_view BuiltinConfigPath = "GameConfig/ResourceServerConfig.json";
    // Whole-request timeout of the remote policy request, in seconds.
    static constexpr int RemoteTimeout = 10;
    // The most bytes read of the launch file and of the remote policy file. Both are a few
    // hundred bytes of settings and notices; a larger one (a wrong file, an endless answer) is
    // refused before it is kept, so it can neither take the memory nor stall the boot.
    static constexpr std::uint64_t MaxConfigFileBytes = 64 * 1024;

    // The active record; never null.
    static std::shared_ptr<const ResourceServerConfigData> Current();
    // True once the built-in launch file was read and accepted.
    static bool IsBuiltinLoaded();
    // True once a remote policy record was applied.
    static bool IsRemoteApplied();
    // The last reading or transfer error, "" when there was none. Cleared only by Reset.
    static const std::string& LastError();

    // The first CDN root is present and not empty (later roots are not looked at).
    static bool HasCdn();
    // The first root without trailing "/" when HasCdn, otherwise "".
    static std::string PrimaryCdnUrl();
    static bool IsEmptyPackage();
    // An empty package with no CDN root: nothing can be loaded, the start will fail.
    static bool IsBrokenEmptyPackage();

    // A fresh record, both flags false, LastError "". The boot component calls it when it wakes.
    static void Reset();
    // Reset, then `record` as Current(), taken as given (not cleaned: Normalize is for the launch
    // file). For tests and hosts that boot twice or bring the policy themselves instead of a
    // launch file.
    static void ResetForTests(ResourceServerConfigData record);

    // Reads, cleans and applies the built-in launch file through the packaged file reader.
    [[nodiscard]] static Engine::Routine LoadBuiltinRoutine();
    // Fetches the remote policy file from the primary root and applies its four policy values.
    // Skipped without a log when there is no CDN, `allowRemoteOverride` is false or the file name
    // is empty; skipped with a warning when the file name is not a plain relative path under the
    // root (a "." or ".." segment, an absolute path, "?", "#" or "%").
    [[nodiscard]] static Engine::Routine FetchRemoteRoutine();

    // Numeric, per dot-separated segment: -1 when left is lower, 0 when equal, 1 when higher.
    // Text after a segment's digits is ignored ("1.2-beta" equals "1.2"); a segment that starts
    // with anything but a digit, or whose value exceeds 2147483647, counts as 0. Never fails.
    static int CompareVersion(std::string_view left, std::string_view right);
    // Whether the installed app's version is below Current()->minAppVersion; `minVersion` always
    // receives that minimum, also when the answer is false. An empty minimum never reports true.
    static bool IsAppVersionTooLow(std::string& minVersion);

private:
    static int ParseSegment(std::string_view segment);
    // Cleans a record read from the built-in file, in place, and returns it.
    static ResourceServerConfigData& Normalize(ResourceServerConfigData& raw);
    // GET with a whole-request timeout; `onResult` receives the body, or nothing on any failure
    // (which also sets LastError).
    [[nodiscard]] static Engine::Routine GetTextRoutine(std::string url, int timeoutSeconds,
                                                        std::function<void(std::optional<std::string>)> onResult);
};

}  // namespace Game::AOT
