#include "platform/assets/PackageManifest.h"

#include <fmt/format.h>

#include "platform/assets/VersionFile.h"
#include "platform/text/Hex.h"
#include "platform/text/JsonDocument.h"

namespace Assets {
namespace {

std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 80)) out += (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) ? c : '?';
    if (text.size() > 80) out += "...";
    return out;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            else out += c;
        }
    }
    out += '"';
}

std::string_view GetString(simdjson::dom::object object, std::string_view key, const std::string& where) {
    std::string_view value;
    if (object[key].get_string().get(value) != simdjson::SUCCESS)
        throw ManifestError(where + ": \"" + std::string(key) + "\" must be a string");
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

PackageManifest::PackageManifest(std::string packageName, std::string version, std::vector<ManifestEntry> entries)
    : packageName_(std::move(packageName)), version_(std::move(version)), entries_(std::move(entries)) {
    Index("manifest");
}

void PackageManifest::Index(std::string_view source) {
    const std::string src(source);
    if (!VersionFile::IsValidVersion(packageName_))
        throw ManifestError(src + ": invalid package name \"" + Printable(packageName_) + "\"");
    if (!VersionFile::IsValidVersion(version_))
        throw ManifestError(src + ": invalid version \"" + Printable(version_) + "\"");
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
    out += ",\n  \"assets\": [";
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        out += i ? ",\n    {\"address\": " : "\n    {\"address\": ";
        AppendJsonString(out, e.address);
        out += ", \"file\": ";
        AppendJsonString(out, e.fileName);
        out += fmt::format(", \"size\": {}, \"sha256\": \"{}\"}}", e.size, e.sha256);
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
