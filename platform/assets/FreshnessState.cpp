/*
 * Turns a package's last accepted state into JSON and back, and keeps it in a file. Read loads the
 * bytes, hands them to Parse and then checks whose state it is; Write sends the text of ToJson
 * through an atomic replacement. Parse and ToJson must agree on member names and format number, or
 * a state written here could not be read again.
 */
#include "platform/assets/FreshnessState.h"

#include "platform/assets/TrustError.h"
#include "platform/assets/VersionRecord.h"
#include "platform/assets/detail/TrustJson.h"
#include "platform/engine/Files.h"

namespace Assets {

FreshnessState FreshnessState::Parse(std::string_view bytes, std::string_view source) {
    const std::string src(source);
    FreshnessState state;
    std::vector<RotationStep> steps;
    detail::ReadObject(bytes, MaxFileBytes, FormatVersion, src, [&](simdjson::dom::object object) {
        state.package = detail::RequireName(object, "package", src);
        state.sequence = *detail::ReadInteger(object, "sequence", 1, VersionRecord::MaxSequence, false, src);
        state.version = detail::RequireName(object, "version", src);
        state.signer = detail::RequireHex(object, "signer", 64, src);
        steps = detail::ReadRotationSteps(object, src);
    });
    // Built only after the object is read, since the chain needs the package name as well as the
    // steps.
    state.chain = RotationChain(state.package, std::move(steps), source);
    return state;
}

std::string FreshnessState::ToJson() const {
    // The strings go in without JSON escaping, so they must hold no quote, backslash or control
    // character.
    std::string out = "{\n  \"format\": 1,\n  \"package\": \"" + package + "\",\n  \"sequence\": " +
                      std::to_string(sequence) + ",\n  \"version\": \"" + version + "\",\n  \"signer\": \"" + signer +
                      "\",\n";
    detail::AppendRotationSteps(out, chain.Steps(), "  ");
    out += "\n}\n";
    return out;
}

std::string FreshnessState::PathIn(std::string_view dataFolder, std::string_view packageName) {
    return std::string(dataFolder) + "/Packages/" + std::string(packageName) + ".freshness.json";
}

std::optional<FreshnessState> FreshnessState::Read(const std::string& path, std::string_view packageName) {
    std::optional<std::string> bytes;
    try {
        bytes = Engine::Files::ReadIfExists(path, MaxFileBytes);
    } catch (const std::exception& e) {
        // An unreadable file must not look like nullopt, which tells the caller that nothing was
        // accepted yet.
        throw TrustError(e.what());
    }
    if (!bytes) return std::nullopt;
    auto state = Parse(*bytes, path);
    // A file copied from another package would still parse, so the name inside is compared with
    // the one asked for.
    if (state.package != packageName)
        throw TrustError(path + ": the state of package " + state.package + ", expected " + std::string(packageName));
    return state;
}

void FreshnessState::Write(const std::string& path) const {
    Engine::Files::WriteAtomic(path, ToJson(), Engine::FileDurability::Flushed);
}

}  // namespace Assets
