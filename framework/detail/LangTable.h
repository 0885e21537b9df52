#pragma once
// The language table: ordinal, case-sensitive keys to texts, built for loading many entries fast
// and for cheap lookups.
//
// Each pair is one record in an arena of large blocks: [key length][text length][key][text]. An
// open-addressing probe array holds a 32-bit piece of each key's hash and the record's address, so
// a lookup touches the probe array and one record. Records also sit in insertion order, and a
// lookup first tries the record after the previous hit: tables are usually localised in the
// language file's order. Replacing a text writes a new record; the old bytes stay until Clear().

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

    std::optional<std::string_view> Find(std::string_view key) const noexcept;
    // Stores a copy of `value` under `key`, replacing an earlier text.
    void Set(std::string_view key, std::string_view value);
    // Starts a record for `key` and returns room for up to `maxLength` bytes of its text; finish
    // it with Commit(length) before any other change to the table.
    char* Begin(std::string_view key, size_t maxLength);
    void Commit(size_t length);
    // Drops the record begun last, leaving the table as it was.
    void Cancel() noexcept;
    // Hints that `key` is about to be stored or looked up, so its probe slot can be fetched early.
    void Prefetch(std::string_view key) const noexcept;
    // Prepares for `count` more keys.
    void Grow(size_t count);
    size_t Size() const noexcept { return records_.size(); }
    // Empties the table; memory is kept for the next fill.
    void Clear() noexcept;

private:
    // The record's address sits in the slot, so a lookup costs the slot and the record.
    struct Slot {
        const char* record = nullptr;  // null marks an empty slot
        uint32_t tag = 0;
        uint32_t index = 0;  // position in records_
    };
    struct Current {
        const char* record;
        uint32_t tag;
    };
    struct Header {
        uint32_t keyLength;
        uint32_t valueLength;
    };
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };

    static uint64_t Hash(std::string_view key) noexcept;
    static bool KeyIs(const char* record, std::string_view key) noexcept;
    static std::string_view Value(const char* record) noexcept;
    Slot& Locate(std::string_view key, uint64_t hash) const noexcept;
    char* Allocate(size_t size);
    void Rehash(size_t capacity);

    mutable std::vector<Slot> slots_;
    std::vector<Current> records_;  // current record of each key, in insertion order
    mutable size_t lastHit_ = SIZE_MAX;
    // Whether lookups have been walking the records in order; only then is the next one tried
    // first, so random lookups pay nothing for the shortcut.
    mutable bool walking_ = false;
    std::vector<Block> blocks_;
    size_t current_ = 0;  // the block being filled
    size_t used_ = 0;     // bytes taken in it
    char* pending_ = nullptr;
    std::string_view pendingKey_;
};

}  // namespace Core::detail
