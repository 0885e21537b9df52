#include "sdk/SDKTools.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "sdk/detail/Blank.h"

namespace SDKModule {
namespace {

struct ToolState {
    SDKTools::IdProvider opId, gameId, opGameId;
    SDKTools::FlagProvider emulator;
    bool missingIdWarned = false;  // once set, stays set for the process
};

ToolState& T() {
    static ToolState state;
    return state;
}

std::string NormalizeId(const SDKTools::IdProvider& provider) {
    std::optional<std::string> value;
    if (provider) value = provider();
    if (!detail::IsBlank(value)) return *value;
    if (!T().missingIdWarned) {
        T().missingIdWarned = true;
        Engine::Log::Warning("[SDKTools] no SDK id was provided; reporting 0 for game/op ids.");
    }
    return "0";
}

}  // namespace

void SDKTools::SetOpIdProvider(IdProvider provider) { T().opId = std::move(provider); }
void SDKTools::SetGameIdProvider(IdProvider provider) { T().gameId = std::move(provider); }
void SDKTools::SetOpGameIdProvider(IdProvider provider) { T().opGameId = std::move(provider); }
void SDKTools::SetEmulatorProvider(FlagProvider provider) { T().emulator = std::move(provider); }
const SDKTools::IdProvider& SDKTools::OpIdProvider() { return T().opId; }
const SDKTools::IdProvider& SDKTools::GameIdProvider() { return T().gameId; }
const SDKTools::IdProvider& SDKTools::OpGameIdProvider() { return T().opGameId; }
const SDKTools::FlagProvider& SDKTools::EmulatorProvider() { return T().emulator; }

std::string SDKTools::GetOpId() { return NormalizeId(T().opId); }
std::string SDKTools::GetGameId() { return NormalizeId(T().gameId); }
std::string SDKTools::GetOpGameId() { return NormalizeId(T().opGameId); }

bool SDKTools::IsEmulatorDevice() { return T().emulator ? T().emulator() : false; }

std::string SDKTools::CalcMD5Hash(const std::optional<std::string>& value) {
    const std::string& bytes = value ? *value : std::string();
    // The digest context is released on every path, also when hashing fails.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 16) {
        throw Engine::InvalidOperationError("The MD5 digest could not be computed.");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

void SDKTools::CopyTextToClipBoard(const std::optional<std::string>& text, bool /*isMobile*/,
                                   const std::function<void()>& completed, const std::function<void()>& failed) {
    try {
        Engine::Application::SetClipboardText(text.value_or(std::string()));
        if (completed) completed();
    } catch (...) {
        if (failed) failed();
    }
}

}  // namespace SDKModule
