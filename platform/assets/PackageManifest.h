#pragma once
// PackageManifest: the list of assets of one package version, read from and written to its JSON
// form (the format is described in platform/assets/README.md).
//
//   auto manifest = Assets::PackageManifest::Parse(bytes, "cache/GameRes.manifest.json");
//   if (auto entry = manifest.Find("Assets/GameRes/hotfix/hotfix_list.txt")) use(entry->CacheKey());
//   for (const Assets::ManifestEntry& entry : manifest.Entries()) ...
//
// Parse accepts any bytes: anything that is not a well-formed manifest raises
// Assets::ManifestError naming the source (and the entry at fault). Every field that could
// become a path is validated here: the version (see VersionFile::IsValidVersion), the file names
// (a single safe path segment), the hashes (64 lower-case hex digits). Addresses must be unique.
// Parsing does not check the signature: ManifestSignature does that on the raw bytes first.
//
// The format grows by members: readers ignore members they do not know (in the manifest and in
// each asset), so a new optional member (such as "sequence", or the patches of a later format)
// keeps older readers working; a change that older readers would misread bumps "format". The
// signature and the version record's SHA-256 cover the exact bytes, so every member is signed.
//
// Memory: a manifest may list a million assets, so it is read as a stream (never as a tree of the
// whole text) and kept compact: the addresses and file names in one block of text, each hash as
// its 32 bytes, and the indexes as numbers into them. Entries are handed out as ManifestEntry
// values made on each access: keep one where it is used more than once. Parse(const std::string&)
// reads in place when the string has SIMDJSON_PADDING spare capacity (Engine::Files::ReadIfExists
// with a spare capacity); otherwise it reads a padded copy, which doubles the text for a moment.

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/ManifestEntry.h"

namespace Assets {

class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PackageManifest;

// The entries of a manifest in their order, as values (see PackageManifest). Valid while the
// manifest lives.
class ManifestEntries final {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ManifestEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ManifestEntry;

        Iterator() = default;
        ManifestEntry operator*() const;
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        friend class ManifestEntries;
        Iterator(const PackageManifest* manifest, size_t index) : manifest_(manifest), index_(index) {}
        const PackageManifest* manifest_ = nullptr;
        size_t index_ = 0;
    };

    explicit ManifestEntries(const PackageManifest& manifest) : manifest_(&manifest) {}
    size_t size() const;
    bool empty() const { return size() == 0; }
    ManifestEntry operator[](size_t index) const;
    Iterator begin() const { return Iterator(manifest_, 0); }
    Iterator end() const { return Iterator(manifest_, size()); }
    // Equal entries in the same order.
    bool operator==(const ManifestEntries& other) const;

private:
    const PackageManifest* manifest_;
};

class PackageManifest final {
public:
    static constexpr int FormatVersion = 1;
    // Largest file size accepted (1 TiB), so sums over a manifest cannot overflow.
    static constexpr uint64_t MaxFileSize = uint64_t{1} << 40;
    static constexpr size_t MaxEntries = size_t{1} << 20;

    // Throws ManifestError "<source>: <reason>".
    static PackageManifest Parse(const std::string& bytes, std::string_view source);
    static PackageManifest Parse(std::string_view bytes, std::string_view source);
    // A file name a manifest may hold: 1 to 255 characters from A-Z a-z 0-9 . _ -, and neither "."
    // nor "..". Such a name is one path segment and goes into an address as it is (no character
    // there needs escaping), so a CDN serves exactly the file that was published.
    static bool IsPlainFileName(std::string_view name);
    // The JSON text, entries in the order given (the tool sorts them by address).
    std::string ToJson() const;

    // "<package>.manifest.json" and its detached signature "<package>.manifest.json.sig", the
    // names under the version folder.
    static std::string ManifestFileName(std::string_view packageName);
    static std::string SignatureFileName(std::string_view packageName);

    const std::string& PackageName() const { return packageName_; }
    const std::string& Version() const { return version_; }
    ManifestEntries Entries() const { return ManifestEntries(*this); }
    // The entry with exactly this address, or nothing.
    std::optional<ManifestEntry> Find(std::string_view address) const;
    // An entry whose file has this content (SHA-256 in hex, and size), or nothing.
    std::optional<ManifestEntry> FindContent(std::string_view sha256, uint64_t size) const;
    // An entry whose file has this SHA-256, whatever its size, or nothing.
    std::optional<ManifestEntry> FindContent(std::string_view sha256) const;
    uint64_t TotalBytes() const;

    // The sequence of the version record the manifest was built with (0: built before records).
    // A record that names this manifest has at least this sequence.
    uint64_t Sequence() const { return sequence_; }

    // For the tool: validates like Parse and throws ManifestError on a bad field.
    PackageManifest(std::string packageName, std::string version, std::vector<ManifestEntry> entries,
                    uint64_t sequence = 0);
    PackageManifest() = default;

private:
    friend class ManifestEntries;
    class Reader;  // the streaming parse (PackageManifest.cpp)

    // One entry: where its texts are in text_, and its hash as bytes. A file name that is the
    // hash in hex followed by a suffix (as the tool names them) keeps only the suffix.
    struct Record {
        uint64_t size = 0;
        uint32_t address = 0, addressLength = 0;
        uint32_t file = 0;
        uint8_t fileLength = 0;
        bool fileAfterHash = false;
        std::array<unsigned char, 32> sha256{};
    };

    // Validates and stores one entry, and indexes its address; `where` names it in errors.
    void Add(std::string_view address, std::string_view fileName, uint64_t size, std::string_view sha256,
             const std::string& where, const std::vector<ManifestPatch>& patches = {});
    // False when the address of record `index` is taken already.
    bool IndexAddress(uint32_t index);
    void CheckHeader(std::string_view source) const;
    // Builds the index by content, once every record is in.
    void IndexContent();
    ManifestEntry EntryAt(size_t index) const;
    // The first entry in the content index with this hash that `accept` takes.
    template <typename Accept>
    std::optional<ManifestEntry> FindContentIf(std::string_view sha256, Accept accept) const;
    std::string_view AddressOf(const Record& record) const {
        return std::string_view(text_).substr(record.address, record.addressLength);
    }

    std::string packageName_;
    std::string version_;
    uint64_t sequence_ = 0;
    std::string text_;                // every address and file name, one after another
    std::vector<Record> records_;
    std::vector<uint32_t> byAddress_;  // open addressing: record index + 1, 0 for an empty slot
    std::vector<uint32_t> byContent_;  // the same, by hash
    // The few entries with patches: which record, and where its patches are in patches_. A side
    // table, so that the many entries without any pay nothing for them.
    struct PatchSpan {
        uint32_t record = 0, begin = 0, count = 0;
    };
    std::vector<PatchSpan> patchSpans_;
    std::vector<ManifestPatch> patches_;
};

}  // namespace Assets
