/*
 * Holds a package's asset list in compact form, validates it, looks entries up and writes it back
 * as JSON. The constructor checks the header, passes each entry through Add, which validates,
 * stores and indexes it by address, and then builds the content index once all records are in.
 * Both indexes are open-addressing tables of record numbers plus one, so 0 marks a free slot.
 * Lookups, iteration and JSON output all rebuild full entries from the shared text block through
 * EntryAt.
 */
#include "platform/assets/PackageManifest.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "platform/assets/PatchFormat.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/VersionRecord.h"
#include "platform/assets/detail/ManifestReader.h"
#include "platform/assets/detail/TrustJson.h"
#include "platform/text/Hex.h"
#include "platform/text/JsonString.h"

namespace Assets {
namespace {

using detail::Printable;

// Backspace and form feed as \u0008 and \u000c: published manifests are compared byte for byte.
void AppendJsonString(std::string& out, std::string_view text) {
    Text::AppendJsonString(out, text, Text::JsonControlEscapes::Unicode);
}

// Slots of an index for `count` entries: a power of two, at most half full.
size_t SlotsFor(size_t count) {
    // Doubling from 16 gives 16 slots for 8 entries and 32 for 9. The power of two lets a mask
    // replace the modulo, and the free half guarantees that each probe loop meets an empty slot
    // and ends.
    size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    return slots;
}

// The 32 bytes of 64 lower-case hex digits (checked by the caller).
std::array<unsigned char, 32> HashBytes(std::string_view hex) {
    // Each pair of digits makes one byte: "3f" gives 3 << 4 | 15 = 63.
    std::array<unsigned char, 32> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(Text::HexDigitValue(hex[2 * i]) << 4 | Text::HexDigitValue(hex[2 * i + 1]));
    return bytes;
}

// std::hash may differ between builds, which is harmless because the indexes live in memory and
// are not written to the JSON.
uint64_t HashAddress(std::string_view address) { return std::hash<std::string_view>{}(address); }

// All 32 bytes count: a manifest's hashes need not look random (they are only checked once the
// files arrive).
uint64_t HashContent(const std::array<unsigned char, 32>& sha256) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(sha256.data()), sha256.size()));
}

// An asset's patches: each from another content, at most one per old content.
void ValidatePatches(std::string_view sha256, const std::vector<ManifestPatch>& patches, const std::string& where) {
    // This limit comes first, so the pairwise search for repeated old contents below stays small.
    if (patches.size() > static_cast<size_t>(PatchFormat::MaxPatchesPerAsset))
        throw ManifestError(where + ": more than " + std::to_string(PatchFormat::MaxPatchesPerAsset) + " patches");
    for (size_t i = 0; i < patches.size(); ++i) {
        const ManifestPatch& p = patches[i];
        const std::string at = where + ": patch " + std::to_string(i);
        if (!Text::IsLowerHex(p.from, 64)) throw ManifestError(at + ": \"from\" must be 64 lower-case hex digits");
        if (p.from == sha256) throw ManifestError(at + ": a patch from the asset's own content");
        if (!PackageManifest::IsPlainFileName(p.fileName))
            throw ManifestError(at + ": unsafe file name \"" + Printable(p.fileName) +
                                "\" (must be one plain path segment of letters, digits, '.', '_' or '-')");
        if (!Text::IsLowerHex(p.sha256, 64)) throw ManifestError(at + ": \"sha256\" must be 64 lower-case hex digits");
        // An empty patch file is refused here, although an asset itself may have size 0.
        if (p.size == 0 || p.size > PackageManifest::MaxFileSize) throw ManifestError(at + ": \"size\" must be 1 to 2^40");
        for (size_t j = 0; j < i; ++j)
            if (patches[j].from == p.from) throw ManifestError(at + ": a second patch from the same content");
    }
}

void AppendPatches(std::string& out, const std::vector<ManifestPatch>& patches) {
    // An asset without patches gets no "patches" member at all, so its JSON text is the same as
    // before patches are considered.
    if (patches.empty()) return;
    out += ",\n     \"patches\": [";
    for (size_t i = 0; i < patches.size(); ++i) {
        const auto& p = patches[i];
        out += i ? ",\n       {\"from\": \"" : "\n       {\"from\": \"";
        out += p.from;
        out += "\", \"file\": ";
        AppendJsonString(out, p.fileName);
        // The hashes need no escaping because validation allows only hex digits. In the format
        // string "}}" prints a single closing brace.
        out += fmt::format(", \"size\": {}, \"sha256\": \"{}\"}}", p.size, p.sha256);
    }
    out += "]";
}

}  // namespace

std::string PackageManifest::ManifestFileName(std::string_view packageName) {
    return std::string(packageName) + ".manifest.json";
}

std::string PackageManifest::SignatureFileName(std::string_view packageName) {
    return ManifestFileName(packageName) + ".sig";
}

bool PackageManifest::IsPlainFileName(std::string_view name) {
    // "." and ".." consist of allowed characters, so they need their own test; a name such as
    // "a/b" fails in the loop at the slash. The limit of 255 also lets Add keep the length in one
    // byte.
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

PackageManifest::PackageManifest(std::string packageName, std::string version, std::vector<ManifestEntry> entries,
                                 uint64_t sequence)
    : packageName_(std::move(packageName)), version_(std::move(version)), sequence_(sequence) {
    CheckHeader("manifest");
    if (entries.size() > MaxEntries) throw ManifestError("manifest: too many assets");
    records_.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        Add(e.address, e.fileName, e.size, e.sha256, "manifest: asset " + std::to_string(i) + " \"" + Printable(e.address) + "\"",
            e.patches);
    }
    // Has to come after the loop, because the table is sized from the final record count.
    IndexContent();
}

void PackageManifest::CheckHeader(std::string_view source) const {
    const std::string src(source);
    if (!VersionFile::IsValidVersion(packageName_))
        throw ManifestError(src + ": invalid package name \"" + Printable(packageName_) + "\"");
    if (!VersionFile::IsValidVersion(version_))
        throw ManifestError(src + ": invalid version \"" + Printable(version_) + "\"");
    // Sequence 0 passes and stands for a manifest without a sequence; ToJson then leaves the
    // member out.
    if (sequence_ > VersionRecord::MaxSequence)
        throw ManifestError(src + ": \"sequence\" must be an integer from 1 to " + std::to_string(VersionRecord::MaxSequence));
}

// All field checks run before anything is stored. The duplicate check is the exception: it needs
// the record in place, so after a throw there the manifest holds a rejected record and must be
// discarded, as happens when the constructor throws.
void PackageManifest::Add(std::string_view address, std::string_view fileName, uint64_t size, std::string_view sha256,
                          const std::string& where, const std::vector<ManifestPatch>& patches) {
    if (address.empty() || address.find('\0') != std::string_view::npos)
        throw ManifestError(where + ": the address must be non-empty text without NUL");
    if (!IsPlainFileName(fileName))
        throw ManifestError(where + ": unsafe file name \"" + Printable(fileName) +
                            "\" (must be one plain path segment of letters, digits, '.', '_' or '-')");
    if (!Text::IsLowerHex(sha256, 64)) throw ManifestError(where + ": \"sha256\" must be 64 lower-case hex digits");
    if (size > MaxFileSize) throw ManifestError(where + ": size too large");
    ValidatePatches(sha256, patches, where);
    if (records_.size() >= MaxEntries) throw ManifestError(where + ": too many assets");
    Record record;
    record.size = size;
    record.sha256 = HashBytes(sha256);
    // For a file named by its hash plus ".txt", just the 4 characters of the suffix are stored,
    // and EntryAt puts the 64 digits back from the hash bytes. A name equal to the bare hash
    // stores an empty suffix.
    record.fileAfterHash = fileName.starts_with(sha256);
    const std::string_view stored = record.fileAfterHash ? fileName.substr(64) : fileName;
    // Offsets are 32 bits: a manifest is far smaller than 4 GiB of names (its reader's limit
    // is 256 MiB), but the tool's constructor takes anything.
    if (text_.size() + address.size() + stored.size() > UINT32_MAX) throw ManifestError(where + ": the manifest is too large");
    record.address = static_cast<uint32_t>(text_.size());
    record.addressLength = static_cast<uint32_t>(address.size());
    text_ += address;
    record.file = static_cast<uint32_t>(text_.size());
    record.fileLength = static_cast<uint8_t>(stored.size());
    text_ += stored;
    records_.push_back(record);
    // Fits in 32 bits, since MaxEntries is 2^20.
    const auto index = static_cast<uint32_t>(records_.size() - 1);
    if (!IndexAddress(index)) throw ManifestError(where + ": duplicate address");
    if (!patches.empty()) {
        // The span refers to patches_ by position, so it is recorded before the patches are
        // appended, while the current size is still their start.
        patchSpans_.push_back({index, static_cast<uint32_t>(patches_.size()), static_cast<uint32_t>(patches.size())});
        patches_.insert(patches_.end(), patches.begin(), patches.end());
    }
}

// Expects the record to be in records_ already and those before it to be indexed. Growth comes
// before the probe, because the first call finds an empty table, for which the mask would be
// meaningless. The ninth record, for example, needs 18 slots, so a table of 16 is rebuilt with 32.
bool PackageManifest::IndexAddress(uint32_t index) {
    if (2 * (index + 1) > byAddress_.size()) {  // keep it at most half full
        std::vector<uint32_t> grown(SlotsFor(index + 1));
        const size_t mask = grown.size() - 1;
        // Slots depend on the mask, so the earlier records are placed afresh. Their addresses are
        // known to be unique, so no text is compared here.
        for (uint32_t i = 0; i < index; ++i) {
            size_t slot = HashAddress(AddressOf(records_[i])) & mask;
            while (grown[slot]) slot = (slot + 1) & mask;
            grown[slot] = i + 1;
        }
        byAddress_ = std::move(grown);
    }
    const std::string_view address = AddressOf(records_[index]);
    const size_t mask = byAddress_.size() - 1;
    size_t slot = HashAddress(address) & mask;
    for (; byAddress_[slot]; slot = (slot + 1) & mask)
        if (AddressOf(records_[byAddress_[slot] - 1]) == address) return false;
    byAddress_[slot] = index + 1;
    return true;
}

// Collisions step to the next slot, as in the address index. Hash and size must both match for two
// records to share a slot, so the same hash listed with two sizes stays findable under either
// size.
void PackageManifest::IndexContent() {
    byContent_.assign(SlotsFor(records_.size()), 0);
    const size_t mask = byContent_.size() - 1;
    for (uint32_t i = 0; i < records_.size(); ++i) {
        const Record& record = records_[i];
        size_t slot = HashContent(record.sha256) & mask;
        // Addresses that share a content share one slot (the first of them): FindContent wants
        // any entry with the content, and a thousand copies must not make a thousand-long chain.
        bool known = false;
        for (; byContent_[slot] && !known; slot = (slot + 1) & mask) {
            const Record& other = records_[byContent_[slot] - 1];
            known = other.sha256 == record.sha256 && other.size == record.size;
        }
        // After a match the loop has already stepped past the matching slot, so `slot` is
        // meaningful just when nothing matched, and then it is the free one.
        if (!known) byContent_[slot] = i + 1;
    }
}

// The index must be below the record count; it is not checked here. Each call allocates new
// strings, so loops should keep the result.
ManifestEntry PackageManifest::EntryAt(size_t index) const {
    const Record& record = records_[index];
    ManifestEntry entry;
    entry.address = std::string(AddressOf(record));
    entry.sha256 = Text::HexEncode(record.sha256.data(), record.sha256.size());
    const std::string_view stored = std::string_view(text_).substr(record.file, record.fileLength);
    entry.fileName = record.fileAfterHash ? entry.sha256 + std::string(stored) : std::string(stored);
    entry.size = record.size;
    // Records are added in order, so the spans are sorted by record.
    const auto span = std::lower_bound(patchSpans_.begin(), patchSpans_.end(), index,
                                       [](const PatchSpan& s, size_t i) { return s.record < i; });
    // The search returns the first span at or after `index`, which may belong to a later record.
    // With patches on records 3 and 7, index 5 lands on the span of 7 and gets no patches.
    if (span != patchSpans_.end() && span->record == index)
        entry.patches.assign(patches_.begin() + span->begin, patches_.begin() + span->begin + span->count);
    return entry;
}

PackageManifest PackageManifest::Parse(const std::string& bytes, std::string_view source) {
    return Reader::Read(bytes, bytes.capacity(), source);
}

// A view says nothing about memory past its end, so its size is passed as the capacity, meaning no
// spare room.
PackageManifest PackageManifest::Parse(std::string_view bytes, std::string_view source) {
    return Reader::Read(bytes, bytes.size(), source);
}

// Spacing, member order and line breaks are part of the result, since signatures and hashes cover
// the exact bytes. Changing any of them changes the hash of a manifest with the same entries.
std::string PackageManifest::ToJson() const {
    std::string out = "{\n  \"format\": 1,\n  \"package\": ";
    AppendJsonString(out, packageName_);
    out += ",\n  \"version\": ";
    AppendJsonString(out, version_);
    if (sequence_) out += ",\n  \"sequence\": " + std::to_string(sequence_);
    out += ",\n  \"assets\": [";
    for (size_t i = 0; i < records_.size(); ++i) {
        const ManifestEntry e = EntryAt(i);
        out += i ? ",\n    {\"address\": " : "\n    {\"address\": ";
        AppendJsonString(out, e.address);
        out += ", \"file\": ";
        AppendJsonString(out, e.fileName);
        out += fmt::format(", \"size\": {}, \"sha256\": \"{}\"", e.size, e.sha256);
        AppendPatches(out, e.patches);
        out += "}";
    }
    // With no assets the bracket closes on the same line, giving "[]".
    out += records_.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::optional<ManifestEntry> PackageManifest::Find(std::string_view address) const {
    // A default-constructed manifest has no table, and without this return the mask would wrap
    // around and the lookup would read outside the vector.
    if (byAddress_.empty()) return std::nullopt;
    const size_t mask = byAddress_.size() - 1;
    // Equal slots do not mean equal addresses, so the text is compared each time. An empty slot
    // proves the address absent, because entries are never removed and leave no gaps in a chain.
    for (size_t slot = HashAddress(address) & mask; byAddress_[slot]; slot = (slot + 1) & mask)
        if (AddressOf(records_[byAddress_[slot] - 1]) == address) return EntryAt(byAddress_[slot] - 1);
    return std::nullopt;
}

std::optional<ManifestEntry> PackageManifest::FindContent(std::string_view sha256, uint64_t size) const {
    return FindContentIf(sha256, [size](const Record& record) { return record.size == size; });
}

std::optional<ManifestEntry> PackageManifest::FindContent(std::string_view sha256) const {
    return FindContentIf(sha256, [](const Record&) { return true; });
}

// Shared by both content lookups, which differ in whether the size must match. When one hash is
// listed with several sizes, the earliest record that `accept` takes is found, as records were
// inserted in list order.
template <typename Accept>
std::optional<ManifestEntry> PackageManifest::FindContentIf(std::string_view sha256, Accept accept) const {
    // HashBytes relies on 64 valid digits, so malformed text, including upper-case hex, ends here
    // as not found.
    if (byContent_.empty() || !Text::IsLowerHex(sha256, 64)) return std::nullopt;
    const std::array<unsigned char, 32> bytes = HashBytes(sha256);
    const size_t mask = byContent_.size() - 1;
    for (size_t slot = HashContent(bytes) & mask; byContent_[slot]; slot = (slot + 1) & mask) {
        const Record& record = records_[byContent_[slot] - 1];
        if (record.sha256 == bytes && accept(record)) return EntryAt(byContent_[slot] - 1);
    }
    return std::nullopt;
}

// Cannot overflow: 2^20 entries of at most 2^40 bytes give 2^60. A content listed under several
// addresses counts once for each, and patch sizes are not included.
uint64_t PackageManifest::TotalBytes() const {
    uint64_t total = 0;
    for (const auto& record : records_) total += record.size;
    return total;
}

size_t ManifestEntries::size() const { return manifest_->records_.size(); }

ManifestEntry ManifestEntries::operator[](size_t index) const { return manifest_->EntryAt(index); }

// Builds a new entry on each dereference, so there is no stored object to refer to, and the
// iterator is an input iterator that returns values.
ManifestEntry ManifestEntries::Iterator::operator*() const { return manifest_->EntryAt(index_); }

// Compares rebuilt entries, patches included, because raw records hold offsets into each
// manifest's own text. Package name, version and sequence play no part.
bool ManifestEntries::operator==(const ManifestEntries& other) const {
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != other[i]) return false;
    return true;
}

}  // namespace Assets
