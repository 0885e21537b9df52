#include "platform/assets/PackageManifest.h"

#include <fmt/format.h>

#include "platform/assets/PatchFormat.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/VersionRecord.h"
#include "platform/assets/detail/TrustJson.h"
#include "platform/engine/Paths.h"
#include "platform/text/Hex.h"
#include "platform/text/JsonDocument.h"
#include "platform/text/JsonString.h"

namespace Assets {
namespace {

using detail::Printable;

// Backspace and form feed as \u0008 and \u000c: published manifests are compared byte for byte.
void AppendJsonString(std::string& out, std::string_view text) {
    Text::AppendJsonString(out, text, Text::JsonControlEscapes::Unicode);
}

std::string_view GetString(simdjson::dom::object object, std::string_view key, const std::string& where) {
    std::string_view value;
    if (object[key].get_string().get(value) != simdjson::SUCCESS)
        throw ManifestError(where + ": \"" + std::string(key) + "\" must be a string");
    return value;
}

// An asset's patches: each from another content, at most one per old content.
void ValidatePatches(const ManifestEntry& e, const std::string& where) {
    if (e.patches.size() > static_cast<size_t>(PatchFormat::MaxPatchesPerAsset))
        throw ManifestError(where + ": more than " + std::to_string(PatchFormat::MaxPatchesPerAsset) + " patches");
    for (size_t i = 0; i < e.patches.size(); ++i) {
        const ManifestPatch& p = e.patches[i];
        const std::string at = where + ": patch " + std::to_string(i);
        if (!Text::IsLowerHex(p.from, 64)) throw ManifestError(at + ": \"from\" must be 64 lower-case hex digits");
        if (p.from == e.sha256) throw ManifestError(at + ": a patch from the asset's own content");
        if (!PackageManifest::IsPlainFileName(p.fileName))
            throw ManifestError(at + ": unsafe file name \"" + Printable(p.fileName) +
                                "\" (must be one plain path segment of letters, digits, '.', '_' or '-')");
        if (!Text::IsLowerHex(p.sha256, 64)) throw ManifestError(at + ": \"sha256\" must be 64 lower-case hex digits");
        if (p.size == 0 || p.size > PackageManifest::MaxFileSize) throw ManifestError(at + ": \"size\" must be 1 to 2^40");
        for (size_t j = 0; j < i; ++j)
            if (e.patches[j].from == p.from) throw ManifestError(at + ": a second patch from the same content");
    }
}

// The optional "patches" member of an asset object.
std::vector<ManifestPatch> ParsePatches(simdjson::dom::object object, const std::string& where) {
    std::vector<ManifestPatch> patches;
    auto member = object["patches"];
    if (member.error() == simdjson::NO_SUCH_FIELD) return patches;
    simdjson::dom::array items;
    if (member.get_array().get(items) != simdjson::SUCCESS) throw ManifestError(where + ": \"patches\" must be an array");
    for (auto item : items) {
        const std::string at = where + ": patch " + std::to_string(patches.size());
        if (patches.size() >= static_cast<size_t>(PatchFormat::MaxPatchesPerAsset))
            throw ManifestError(where + ": more than " + std::to_string(PatchFormat::MaxPatchesPerAsset) + " patches");
        simdjson::dom::object patchObject;
        if (item.get_object().get(patchObject) != simdjson::SUCCESS) throw ManifestError(at + " must be an object");
        ManifestPatch patch;
        patch.from = std::string(GetString(patchObject, "from", at));
        patch.fileName = std::string(GetString(patchObject, "file", at));
        patch.sha256 = std::string(GetString(patchObject, "sha256", at));
        if (patchObject["size"].get_uint64().get(patch.size) != simdjson::SUCCESS)
            throw ManifestError(at + ": \"size\" must be a non-negative integer");
        patches.push_back(std::move(patch));
    }
    return patches;
}

void AppendPatches(std::string& out, const std::vector<ManifestPatch>& patches) {
    if (patches.empty()) return;
    out += ",\n     \"patches\": [";
    for (size_t i = 0; i < patches.size(); ++i) {
        const auto& p = patches[i];
        out += i ? ",\n       {\"from\": \"" : "\n       {\"from\": \"";
        out += p.from;
        out += "\", \"file\": ";
        AppendJsonString(out, p.fileName);
        out += fmt::format(", \"size\": {}, \"sha256\": \"{}\"}}", p.size, p.sha256);
    }
    out += "]";
}

// The optional "sequence": absent is 0 (a manifest built before version records).
uint64_t ReadSequence(simdjson::dom::object object, const std::string& where) {
    simdjson::dom::element element;
    if (object["sequence"].get(element) != simdjson::SUCCESS) return 0;
    uint64_t value = 0;
    if (element.get_uint64().get(value) != simdjson::SUCCESS || value < 1 || value > VersionRecord::MaxSequence)
        throw ManifestError(where + ": \"sequence\" must be an integer from 1 to " +
                            std::to_string(VersionRecord::MaxSequence));
    return value;
}

}  // namespace

std::string PackageManifest::ManifestFileName(std::string_view packageName) {
    return std::string(packageName) + ".manifest.json";
}

std::string PackageManifest::SignatureFileName(std::string_view packageName) {
    return ManifestFileName(packageName) + ".sig";
}

bool PackageManifest::IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

PackageManifest::PackageManifest(std::string packageName, std::string version, std::vector<ManifestEntry> entries,
                                 uint64_t sequence)
    : packageName_(std::move(packageName)), version_(std::move(version)), sequence_(sequence), entries_(std::move(entries)) {
    Index("manifest");
}

void PackageManifest::Index(std::string_view source) {
    const std::string src(source);
    if (!VersionFile::IsValidVersion(packageName_))
        throw ManifestError(src + ": invalid package name \"" + Printable(packageName_) + "\"");
    if (!VersionFile::IsValidVersion(version_))
        throw ManifestError(src + ": invalid version \"" + Printable(version_) + "\"");
    if (sequence_ > VersionRecord::MaxSequence)
        throw ManifestError(src + ": \"sequence\" must be an integer from 1 to " + std::to_string(VersionRecord::MaxSequence));
    if (entries_.size() > MaxEntries) throw ManifestError(src + ": too many assets");
    byAddress_.clear();
    byAddress_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        const std::string where = src + ": asset " + std::to_string(i) + " \"" + Printable(e.address) + "\"";
        if (e.address.empty() || e.address.find('\0') != std::string::npos)
            throw ManifestError(where + ": the address must be non-empty text without NUL");
        if (!IsPlainFileName(e.fileName))
            throw ManifestError(where + ": unsafe file name \"" + Printable(e.fileName) +
                                "\" (must be one plain path segment of letters, digits, '.', '_' or '-')");
        if (!Text::IsLowerHex(e.sha256, 64))
            throw ManifestError(where + ": \"sha256\" must be 64 lower-case hex digits");
        if (e.size > MaxFileSize) throw ManifestError(where + ": size too large");
        ValidatePatches(e, where);
        if (!byAddress_.emplace(e.address, i).second) throw ManifestError(where + ": duplicate address");
    }
}

PackageManifest PackageManifest::Parse(std::string_view bytes, std::string_view source) {
    const std::string src(source);
    PackageManifest manifest;
    try {
        auto doc = Text::JsonDocument::Parse(bytes, false);
        auto root = doc.Object();
        int64_t format = 0;
        if (root["format"].get_int64().get(format) != simdjson::SUCCESS || format != FormatVersion)
            throw ManifestError(src + ": unsupported manifest format (expected \"format\": 1)");
        manifest.packageName_ = std::string(GetString(root, "package", src));
        manifest.version_ = std::string(GetString(root, "version", src));
        manifest.sequence_ = ReadSequence(root, src);
        simdjson::dom::array assets;
        if (root["assets"].get_array().get(assets) != simdjson::SUCCESS)
            throw ManifestError(src + ": \"assets\" must be an array");
        size_t index = 0;
        for (auto item : assets) {
            const std::string where = src + ": asset " + std::to_string(index++);
            simdjson::dom::object object;
            if (item.get_object().get(object) != simdjson::SUCCESS) throw ManifestError(where + " must be an object");
            ManifestEntry entry;
            entry.address = std::string(GetString(object, "address", where));
            entry.fileName = std::string(GetString(object, "file", where));
            entry.sha256 = std::string(GetString(object, "sha256", where));
            uint64_t size = 0;
            if (object["size"].get_uint64().get(size) != simdjson::SUCCESS)
                throw ManifestError(where + ": \"size\" must be a non-negative integer");
            entry.size = size;
            entry.patches = ParsePatches(object, where);
            manifest.entries_.push_back(std::move(entry));
        }
    } catch (const ManifestError&) {
        throw;
    } catch (const std::exception& e) {
        throw ManifestError(src + ": " + e.what());
    }
    manifest.Index(source);
    return manifest;
}

std::string PackageManifest::ToJson() const {
    std::string out = "{\n  \"format\": 1,\n  \"package\": ";
    AppendJsonString(out, packageName_);
    out += ",\n  \"version\": ";
    AppendJsonString(out, version_);
    if (sequence_) out += ",\n  \"sequence\": " + std::to_string(sequence_);
    out += ",\n  \"assets\": [";
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        out += i ? ",\n    {\"address\": " : "\n    {\"address\": ";
        AppendJsonString(out, e.address);
        out += ", \"file\": ";
        AppendJsonString(out, e.fileName);
        out += fmt::format(", \"size\": {}, \"sha256\": \"{}\"", e.size, e.sha256);
        AppendPatches(out, e.patches);
        out += "}";
    }
    out += entries_.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

const ManifestEntry* PackageManifest::Find(std::string_view address) const {
    auto it = byAddress_.find(std::string(address));
    return it == byAddress_.end() ? nullptr : &entries_[it->second];
}

uint64_t PackageManifest::TotalBytes() const {
    uint64_t total = 0;
    for (const auto& e : entries_) total += e.size;
    return total;
}

}  // namespace Assets
