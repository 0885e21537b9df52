/*
 * Turns the JSON text of a package manifest into a PackageManifest in one forward pass, or refuses
 * it with a ManifestError. Read drives it: ReadRoot takes the top-level members and hands "assets"
 * to ReadAssets, which passes elements to ReadAsset, which adds one entry to the manifest. Faults
 * of the text throw at once; a wrong header member only leaves its Ok flag false, and the first
 * bad asset only leaves its message. Conclude turns those into errors, so it must run after
 * ReadRoot and before the content is indexed. Strings travel as views, to be used or copied while
 * the stream exists.
 */
#include "platform/assets/detail/ManifestReader.h"

#include <algorithm>

#include "platform/assets/PatchFormat.h"
#include "platform/assets/VersionRecord.h"
#include "platform/assets/detail/TrustJson.h"

namespace Assets {
namespace {

using detail::Printable;
using simdjson::ondemand::json_type;
using simdjson::ondemand::raw_json_string;
using simdjson::ondemand::value;

// A string value's text: the bytes between its quotes when they hold no escape and no control
// character (then they are the text, and nothing is copied), else what the parser unescapes
// (which also refuses a raw control character). False when the value is not a string.
bool StringOf(value item, std::string_view& out) {
    json_type type{};
    if (item.type().get(type) != simdjson::SUCCESS || type != json_type::string) return false;
    std::string_view token = item.raw_json_token();
    // The raw token runs up to the next token, so `"a.bin" ,` gives `"a.bin" ` with the blank;
    // untrimmed, it would fail the closing quote check below.
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    // A lone quote is both front and back: the length check keeps size() - 2 from wrapping around.
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return false;
    const std::string_view inner = token.substr(1, token.size() - 2);
    if (std::none_of(inner.begin(), inner.end(), [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; })) {
        out = inner;
        return true;
    }
    // Here the view points into the parser's own buffer, not the input: `a\/b` comes out as `a/b`.
    return item.get_string().get(out) == simdjson::SUCCESS;
}

// The key and value of one member; a fault of the text throws.
std::pair<raw_json_string, value> Member(Text::JsonStream& stream, simdjson::simdjson_result<simdjson::ondemand::field> field) {
    raw_json_string key;
    value item;
    // Key first, then value: the on-demand parser only moves forward through the text.
    if (const auto error = field.key().get(key)) stream.Fail(error);
    if (const auto error = field.value().get(item)) stream.Fail(error);
    return {key, item};
}

// One patch object of an asset's "patches"; `at` names it in errors.
ManifestPatch ReadPatch(Text::JsonStream& stream, value item, const std::string& at) {
    simdjson::ondemand::object object;
    if (item.get_object().get(object) != simdjson::SUCCESS) throw ManifestError(at + " must be an object");
    std::string_view from, file, sha256;
    ManifestPatch patch;
    // "saw" makes the first of duplicate keys count, even when its value is bad; "Ok" says that
    // value had the right type. A repeated or unknown key matches no branch, and its value is
    // skipped.
    bool sawFrom = false, sawFile = false, sawSha = false, sawSize = false;
    bool fromOk = false, fileOk = false, shaOk = false, sizeOk = false;
    for (auto field : object) {
        auto [key, member] = Member(stream, field);
        if (key == "from" && !sawFrom) sawFrom = true, fromOk = StringOf(member, from);
        else if (key == "file" && !sawFile) sawFile = true, fileOk = StringOf(member, file);
        else if (key == "sha256" && !sawSha) sawSha = true, shaOk = StringOf(member, sha256);
        else if (key == "size" && !sawSize) sawSize = true, sizeOk = member.get_uint64().get(patch.size) == simdjson::SUCCESS;
    }
    // Checked after the loop, so the error reported does not depend on the order of the members. A
    // missing member and one of the wrong type give the same message.
    if (!fromOk) throw ManifestError(at + ": \"from\" must be a string");
    if (!fileOk) throw ManifestError(at + ": \"file\" must be a string");
    if (!shaOk) throw ManifestError(at + ": \"sha256\" must be a string");
    if (!sizeOk) throw ManifestError(at + ": \"size\" must be a non-negative integer");
    // The patch outlives the stream the views belong to, so it takes copies.
    patch.from = std::string(from);
    patch.fileName = std::string(file);
    patch.sha256 = std::string(sha256);
    return patch;
}

// An asset's optional "patches" (checked further by the manifest when the entry is stored).
std::vector<ManifestPatch> ReadPatches(Text::JsonStream& stream, value item, const std::string& where) {
    simdjson::ondemand::array items;
    if (item.get_array().get(items) != simdjson::SUCCESS) throw ManifestError(where + ": \"patches\" must be an array");
    std::vector<ManifestPatch> patches;
    for (auto element : items) {
        value patch;
        if (const auto error = element.get(patch)) stream.Fail(error);
        // Tested before the next patch is read: exactly the maximum passes, and one more element
        // fails without being parsed.
        if (patches.size() >= static_cast<size_t>(PatchFormat::MaxPatchesPerAsset))
            throw ManifestError(where + ": more than " + std::to_string(PatchFormat::MaxPatchesPerAsset) + " patches");
        // The size before the push is the patch's index, so the first is named "patch 0".
        patches.push_back(ReadPatch(stream, patch, where + ": patch " + std::to_string(patches.size())));
    }
    return patches;
}

}  // namespace

PackageManifest PackageManifest::Reader::Read(std::string_view bytes, size_t capacity, std::string_view source) {
    PackageManifest manifest;
    Reader reader(manifest, std::string(source));
    // No entry is shorter than 100 bytes of text: enough room from the start, so the records never
    // move while they grow. Pages never written are never resident.
    manifest.records_.reserve(std::min(MaxEntries, bytes.size() / 100 + 1));
    // Unescaping never makes a string longer, so the texts read out of `bytes` cannot add up to
    // more than its size.
    manifest.text_.reserve(bytes.size());
    try {
        Text::JsonStream stream(bytes, capacity);
        reader.ReadRoot(stream);
        stream.Finish();
    } catch (const ManifestError&) {
        throw;
    } catch (const std::exception& e) {
        // Other failures, such as a syntax fault or memory running out during the parse, become a
        // ManifestError too, with the source in front.
        throw ManifestError(reader.source_ + ": " + e.what());
    }
    // Only after the whole text is read: a fault the stream finds near the end is reported ahead
    // of a bad member near the start.
    reader.Conclude();
    manifest.IndexContent();
    return manifest;
}

// Records what each known member held without judging the whole, since members may come in any
// order. The first of a repeated key counts and unknown keys are ignored.
void PackageManifest::Reader::ReadRoot(Text::JsonStream& stream) {
    for (auto field : stream.Object()) {
        auto [key, item] = Member(stream, field);
        if (key == "format" && !sawFormat_) {
            sawFormat_ = true;
            int64_t format = 0;
            formatOk_ = item.get_int64().get(format) == simdjson::SUCCESS && format == FormatVersion;
        } else if (key == "package" && !sawPackage_) {
            sawPackage_ = true;
            std::string_view text;
            // The assignment inside the condition is meant: it keeps the result for Conclude and
            // tests it at once.
            if ((packageOk_ = StringOf(item, text))) manifest_.packageName_ = std::string(text);
        } else if (key == "version" && !sawVersion_) {
            sawVersion_ = true;
            std::string_view text;
            if ((versionOk_ = StringOf(item, text))) manifest_.version_ = std::string(text);
        } else if (key == "sequence" && !sawSequence_) {
            // Optional: absent is 0 (a manifest built before version records).
            sawSequence_ = true;
            uint64_t sequence = 0;
            // An explicit 0 is refused, so a stored sequence of 0 can only mean that the member
            // was absent.
            sequenceOk_ = item.get_uint64().get(sequence) == simdjson::SUCCESS && sequence >= 1 &&
                          sequence <= VersionRecord::MaxSequence;
            if (sequenceOk_) manifest_.sequence_ = sequence;
        } else if (key == "assets" && !sawAssets_) {
            sawAssets_ = true;
            ReadAssets(stream, item);
        }
    }
}

// Keeps only the first bad asset's message instead of throwing, because the header members may
// still follow. With {"assets": [5], "format": 2} the caller hears of the unsupported format, not
// that asset 0 must be an object.
void PackageManifest::Reader::ReadAssets(Text::JsonStream& stream, value item) {
    simdjson::ondemand::array assets;
    if (item.get_array().get(assets) != simdjson::SUCCESS) return;  // assetsOk_ stays false
    assetsOk_ = true;
    size_t index = 0;
    for (auto element : assets) {
        value asset;
        // Done before the skip below, so a fault of the text found here still throws after a bad
        // asset.
        if (const auto error = element.get(asset)) stream.Fail(error);
        if (!assetError_.empty()) continue;  // after the first bad asset the rest is only skipped
        try {
            ReadAsset(stream, asset, index++);
        } catch (const ManifestError& e) {
            // Only a ManifestError is held back; anything else ends the read. The message starts
            // with the asset's position, so it is never empty and can double as the "already
            // failed" flag.
            assetError_ = e.what();
        }
    }
}

// Reads one asset and adds it to the manifest once its required members have the right types. A
// fault in "patches" throws from inside the loop, so it comes ahead of a missing "address"; absent
// patches and an empty array both give an empty list.
void PackageManifest::Reader::ReadAsset(Text::JsonStream& stream, value item, size_t index) {
    const std::string where = source_ + ": asset " + std::to_string(index);
    simdjson::ondemand::object object;
    if (item.get_object().get(object) != simdjson::SUCCESS) throw ManifestError(where + " must be an object");
    std::string_view address, file, sha256;
    uint64_t size = 0;
    std::vector<ManifestPatch> patches;
    bool sawAddress = false, sawFile = false, sawSha = false, sawSize = false, sawPatches = false;
    bool addressOk = false, fileOk = false, shaOk = false, sizeOk = false;
    for (auto field : object) {
        auto [key, member] = Member(stream, field);
        if (key == "address" && !sawAddress) sawAddress = true, addressOk = StringOf(member, address);
        else if (key == "file" && !sawFile) sawFile = true, fileOk = StringOf(member, file);
        else if (key == "sha256" && !sawSha) sawSha = true, shaOk = StringOf(member, sha256);
        else if (key == "size" && !sawSize) sawSize = true, sizeOk = member.get_uint64().get(size) == simdjson::SUCCESS;
        else if (key == "patches" && !sawPatches) sawPatches = true, patches = ReadPatches(stream, member, where);
    }
    if (!addressOk) throw ManifestError(where + ": \"address\" must be a string");
    if (!fileOk) throw ManifestError(where + ": \"file\" must be a string");
    if (!shaOk) throw ManifestError(where + ": \"sha256\" must be a string");
    if (!sizeOk) throw ManifestError(where + ": \"size\" must be a non-negative integer");
    // The address is known by now, so errors about the entry's content can name it beside its
    // index. The views are still good here, as the stream is alive in Read.
    manifest_.Add(address, file, size, sha256, where + " \"" + Printable(address) + "\"", patches);
}

// Throws the most basic fault first, in a fixed order whatever the order of the text. Entries
// added before a bad asset do no harm: the throw drops the whole manifest.
void PackageManifest::Reader::Conclude() const {
    const std::string& src = source_;
    if (!formatOk_) throw ManifestError(src + ": unsupported manifest format (expected \"format\": 1)");
    if (!packageOk_) throw ManifestError(src + ": \"package\" must be a string");
    if (!versionOk_) throw ManifestError(src + ": \"version\" must be a string");
    if (!sequenceOk_)
        throw ManifestError(src + ": \"sequence\" must be an integer from 1 to " + std::to_string(VersionRecord::MaxSequence));
    if (!assetsOk_) throw ManifestError(src + ": \"assets\" must be an array");
    // Needs the package and version texts, so it follows their type checks.
    manifest_.CheckHeader(src);
    // Last on purpose: an asset's fault means little when the header itself is refused.
    if (!assetError_.empty()) throw ManifestError(assetError_);
}

}  // namespace Assets
