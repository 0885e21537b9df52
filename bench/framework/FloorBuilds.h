#pragma once
// The least work that any reader of the benchmark inputs must do after the parse, written by hand
// for those inputs alone. The table build and the language load report their time over the bare
// parse; these floors, timed in the same runs, show how much of that ratio no reader of a parsed
// document can avoid with the framework's data types.
//
// Neither checks anything: a field is found by its position in the input's key order, a value is
// taken as the type the input has. They are measuring sticks, not readers; the benchmark checks
// once that they give the framework's results.

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/rows/ItemConfig.h"

namespace FloorBuilds {

// ItemConfig rows filled from the parsed "rows" array: the rows' own memory (their texts and
// arrays, as the public row type holds them) and the "@" texts looked up in Lang, nothing else.
class ItemRows {
public:
    // Throws std::runtime_error when a row's keys are not in the order of the benchmark input.
    static void CheckShape(simdjson::dom::array rows);
    void Fill(simdjson::dom::array rows);
    // Destroys the rows filled last (outside the timing, as the build's previous table is).
    void Clear() noexcept { blocks_.clear(); count_ = 0; }
    size_t Count() const noexcept { return count_; }
    const ItemConfig& At(size_t index) const noexcept { return blocks_[index / BlockRows][index % BlockRows]; }

private:
    static constexpr size_t BlockRows = 64;
    std::vector<std::unique_ptr<ItemConfig[]>> blocks_;
    size_t count_ = 0;
};

// Whether two rows hold the same values in every field.
bool SameRow(const ItemConfig& a, const ItemConfig& b);

// A lookup table of the parsed "entries" array, key to text: both copied into one arena, the key
// hashed once, its record put in an open-addressing probe array. No normalising of the texts.
class MinimalLangTable {
public:
    explicit MinimalLangTable(size_t textBytes, size_t maxKeys);
    void Load(simdjson::dom::array entries);
    std::optional<std::string_view> Find(std::string_view key) const noexcept;
    size_t Size() const noexcept { return size_; }

private:
    struct Slot {
        uint32_t tag = 0;
        uint32_t ref = UINT32_MAX;
    };
    static uint64_t Hash(std::string_view key) noexcept;
    std::string_view KeyAt(uint32_t ref) const noexcept;

    std::vector<char> arena_;
    std::vector<Slot> slots_;
    size_t size_ = 0;
};

}  // namespace FloorBuilds
