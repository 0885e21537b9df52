/*
 * Answers id and emulator queries by calling providers that game code installs, and adds an MD5
 * digest and a clipboard copy. The three id getters share one fallback and one warning flag, so
 * the first missing id of any kind uses up the warning for all of them. Provider answers are not
 * cached: a getter asks again on every call.
 */
#include "sdk/SDKTools.h"

#include <openssl/evp.h>

#include <exception>
#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/text/Hex.h"
#include "platform/text/WhiteSpace.h"

namespace SDKModule {
namespace {

struct ToolState {
    SDKTools::IdProvider opId, gameId, opGameId;
    SDKTools::FlagProvider emulator;
    bool missingIdWarned = false;  // once set, stays set for the process
};

ToolState& Tools() {
    static ToolState state;
    return state;
}

// An uninstalled provider leaves the value absent, so it takes the same path as one that returns
// nothing or blank text. An id such as " 42 " comes back with its spaces.
std::string NormalizeId(const SDKTools::IdProvider& provider) {
    std::optional<std::string> value;
    if (provider) value = provider();
    if (!Text::IsAbsentOrBlank(value)) return *value;
    if (!Tools().missingIdWarned) {
        // Set before logging, so the warning is not tried again even if the log call throws.
        Tools().missingIdWarned = true;
        Engine::Log::Warning("[SDKTools] no SDK id was provided; reporting 0 for game/op ids.");
    }
    return "0";
}

// The caller of a clipboard copy only learns that it failed; the log keeps why. Never throws, so
// the failure callback runs whatever the log does.
void WarnCopyFailed(const std::exception_ptr& error) noexcept {
    try {
        Engine::Log::Warning("[SDKTools] CopyTextToClipBoard failed: " + Engine::ErrorText(error));
    } catch (...) {
        // Nothing more can be done about a log that fails; the callback still runs.
    }
}

}  // namespace

void SDKTools::SetOpIdProvider(IdProvider provider) { Tools().opId = std::move(provider); }
void SDKTools::SetGameIdProvider(IdProvider provider) { Tools().gameId = std::move(provider); }
void SDKTools::SetOpGameIdProvider(IdProvider provider) { Tools().opGameId = std::move(provider); }
void SDKTools::SetEmulatorProvider(FlagProvider provider) { Tools().emulator = std::move(provider); }
const SDKTools::IdProvider& SDKTools::OpIdProvider() { return Tools().opId; }
const SDKTools::IdProvider& SDKTools::GameIdProvider() { return Tools().gameId; }
const SDKTools::IdProvider& SDKTools::OpGameIdProvider() { return Tools().opGameId; }
const SDKTools::FlagProvider& SDKTools::EmulatorProvider() { return Tools().emulator; }

std::string SDKTools::GetOpId() { return NormalizeId(Tools().opId); }
std::string SDKTools::GetGameId() { return NormalizeId(Tools().gameId); }
std::string SDKTools::GetOpGameId() { return NormalizeId(Tools().opGameId); }

bool SDKTools::IsEmulatorDevice() { return Tools().emulator ? Tools().emulator() : false; }

std::string SDKTools::CalcMD5Hash(const std::optional<std::string>& value) {
    // The conditional yields a temporary string, a copy when a value is present; binding it to
    // this reference keeps it alive until the function returns.
    const std::string& bytes = value ? *value : std::string();
    // The digest context is released on every path, also when hashing fails.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The checks run left to right and stop at the first failure, so no digest call sees a null
    // context or follows a failed step. The length test ensures that 16 bytes become exactly 32
    // hex digits.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 16) {
        throw Engine::InvalidOperationError("The MD5 digest could not be computed.");
    }
    return Text::HexEncode(digest, length);
}

void SDKTools::CopyTextToClipBoard(const std::optional<std::string>& text, bool /*isMobile*/,
                                   const std::function<void()>& completed, const std::function<void()>& failed) {
    try {
        Engine::Application::SetClipboardText(text.value_or(std::string()));
        // Runs inside the try, so if completed throws, failed is called as well, although the
        // clipboard has already been set.
        if (completed) completed();
    } catch (...) {
        WarnCopyFailed(std::current_exception());
        // An exception from failed itself is not caught here and reaches the caller.
        if (failed) failed();
    }
}

}  // namespace SDKModule
