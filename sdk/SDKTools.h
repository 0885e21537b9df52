#pragma once
// Static helpers for game code: identifier lookups through installed providers (a missing or
// blank id reads as "0", with one warning per process), an emulator check, the MD5 digest of a
// text and a clipboard copy. Main thread; no locks.

#include <functional>
#include <optional>
#include <string>

namespace SDKModule {

class SDKTools final {
public:
    using IdProvider = std::function<std::optional<std::string>()>;
    using FlagProvider = std::function<bool()>;

    static void SetOpIdProvider(IdProvider provider);
    static void SetGameIdProvider(IdProvider provider);
    static void SetOpGameIdProvider(IdProvider provider);
    static void SetEmulatorProvider(FlagProvider provider);
    static const IdProvider& OpIdProvider();
    static const IdProvider& GameIdProvider();
    static const IdProvider& OpGameIdProvider();
    static const FlagProvider& EmulatorProvider();

    // The provider's id unchanged (not trimmed), or "0" when absent, empty or blank. A provider's
    // exception reaches the caller.
    static std::string GetOpId();
    static std::string GetGameId();
    static std::string GetOpGameId();
    // The provider's answer, false without one.
    static bool IsEmulatorDevice();

    // 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes; absent counts as empty.
    // Throws Engine::InvalidOperationError if the digest cannot be computed.
    static std::string CalcMD5Hash(const std::optional<std::string>& value);
    // Sets the clipboard, then calls completed; if either throws, logs the warning
    // "[SDKTools] CopyTextToClipBoard failed: " with the error's full text and calls failed instead
    // of passing the exception on. isMobile has no effect.
    static void CopyTextToClipBoard(const std::optional<std::string>& text, bool isMobile,
                                    const std::function<void()>& completed, const std::function<void()>& failed);
};

}  // namespace SDKModule
