#pragma once
// The language table: ordinal, case-sensitive keys to texts, built for loading many entries fast
// and for cheap lookups.
//
// Each pair is one record in an arena of large blocks: [key length][text length][position in
// insertion order][key][text]. An open-addressing probe array of 8-byte slots holds a 32-bit piece
// of each key's hash and a 32-bit reference to the record (its block and offset), so a lookup
// touches the probe array and one record, and the array of a 100,000-key table is 1 MiB. Records also sit in insertion order, and a
// lookup first tries the record after the previous hit: tables are usually localised in the
// language file's order. Replacing a text writes a new record; the old bytes stay until Clear().
//
// Stores are indexed in batches: Commit appends the record with its key's hash, and Index (or
// the next lookup, or Size) puts everything committed since into the probe array at once,
// grouped by where each key's slot lies, so that a load of many entries writes the array region
// by region instead of missing the cache once per key. Later stores of a key still replace
// earlier ones. A loader calls Index when it is done, so that the work is part of the load.
// Keys are hashed once: a caller that has HashOf(key) hands it to Begin or Find; a hash handed in
// must be HashOf of that very key (another value finds nothing or stores a duplicate).

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Core::detail {

class LangTable {
public:
    LangTable() = default;
    LangTable(LangTable&&) noexcept = default;
    LangTable& operator=(LangTable&&) noexcept = default;

    // The hash every other call uses for `key` (not stable across builds; never store it).
    static uint64_t HashOf(std::string_view key) noexcept;

    // The text under `key`. Indexes pending stores first, so it may allocate (and throw
    // std::bad_alloc) after a store.
    std::optional<std::string_view> Find(std::string_view key) const { return Find(key, HashOf(key)); }
    std::optional<std::string_view> Find(std::string_view key, uint64_t hash) const;
    // Stores a copy of `value` under `key`, replacing an earlier text.
    void Set(std::string_view key, std::string_view value);
    // Starts a record for `key` and returns room for up to `maxLength` bytes of its text; finish
    // it with Commit(length) before any other change to the table.
    char* Begin(std::string_view key, size_t maxLength) { return Begin(key, maxLength, HashOf(key)); }
    char* Begin(std::string_view key, size_t maxLength, uint64_t hash);
    void Commit(size_t length);
    // Drops the record begun last, leaving the table as it was.
    void Cancel() noexcept;
    // Puts the stores committed since the last call into the probe array.
    void Index() { IndexPending(); }
    // Prepares for `count` more keys.
    void Grow(size_t count);
    // The number of distinct keys.
    size_t Size() const;
    // Empties the table; memory is kept for the next fill.
    void Clear() noexcept;

private:
    // A record's place in the arena: its block in the high bits, its offset in 4-byte units in
    // the low ones. Large texts get a block of their own, at offset 0.
    using Ref = uint32_t;
    static constexpr unsigned OffsetBits = 18;  // 1 MiB blocks
    static constexpr Ref NoRecord = UINT32_MAX;

    struct Slot {
        uint32_t tag = 0;
        Ref ref = NoRecord;  // NoRecord marks an empty slot
    };
    struct Current {
        Ref ref;  // NoRecord: a store that replaced an earlier record of its key
        uint32_t tag;
    };
    struct Header {
        uint32_t keyLength;
        uint32_t valueLength;
        uint32_t index;  // the key's position in records_
    };
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };
    struct Pending {
        uint64_t hash;
        Ref ref;
        uint32_t index;
    };

    char* RecordAt(Ref ref) const noexcept {
        return blocks_[ref >> OffsetBits].data.get() + (static_cast<size_t>(ref & ((1u << OffsetBits) - 1)) << 2);
    }
    static Header HeaderOf(const char* record) noexcept;
    static std::string_view KeyOf(const char* record) noexcept;
    static bool KeyIs(const char* record, std::string_view key) noexcept;
    static std::string_view Value(const char* record) noexcept;
    const Slot& Locate(std::string_view key, uint64_t hash) const noexcept;
    char* Allocate(size_t size);
    void Rehash(size_t capacity) const;
    // Puts the records committed since the last call into the probe array.
    void IndexPending() const;
    void Insert(Ref ref, size_t index, uint64_t hash) const noexcept;

    mutable std::vector<Slot> slots_;
    mutable std::vector<Current> records_;  // current record of each key, in insertion order
    mutable std::vector<uint64_t> pendingHashes_;  // hashes of records_[indexed_...]
    mutable std::vector<Pending> order_;           // IndexPending's grouping
    mutable size_t indexed_ = 0;                   // records_ before this are in slots_
    mutable size_t replaced_ = 0;                  // records_ entries made null by a later store
    mutable size_t lastHit_ = SIZE_MAX;
    // Whether lookups have been walking the records in order; only then is the next one tried
    // first, so random lookups pay nothing for the shortcut.
    mutable bool walking_ = false;
    std::vector<Block> blocks_;
    size_t current_ = 0;  // the block being filled
    size_t used_ = 0;     // bytes taken in it
    char* pending_ = nullptr;
    Ref pendingRef_ = NoRecord;
    std::string_view pendingKey_;
    uint64_t pendingHash_ = 0;
};

}  // namespace Core::detail
