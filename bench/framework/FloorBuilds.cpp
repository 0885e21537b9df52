/*
 * Turns an already parsed simdjson document into ItemConfig rows and into a hashed key-to-text
 * table. For rows, CheckShape confirms the key order, Fill then walks each object by position and
 * passes each value to the Set overload for its field type, and SameRow compares two rows. For
 * texts, Load copies each entry into an arena and files its offset under the key's hash, and Find
 * repeats that probe.
 */
#include "bench/framework/FloorBuilds.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "framework/Lang.h"

namespace FloorBuilds {
namespace {

// Each field as the benchmark input holds it; "@" texts localised as the build does.
void Set(std::string& out, simdjson::dom::element value) {
    // Values are unwrapped without an error check, and CheckShape compares keys, not value types,
    // so the input must already hold the right types.
    const std::string_view text = value.get_string().value_unsafe();
    if (!text.empty() && text.front() == '@') out = Core::Lang::Get(text);
    else out.assign(text);
}
void Set(int32_t& out, simdjson::dom::element value) { out = static_cast<int32_t>(value.get_int64().value_unsafe()); }
void Set(int64_t& out, simdjson::dom::element value) { out = value.get_int64().value_unsafe(); }
void Set(bool& out, simdjson::dom::element value) { out = value.get_bool().value_unsafe(); }
// Recurses for nested arrays: [[1,250]] becomes one inner vector of two numbers. The scalar
// overloads must stay above this template, because argument-dependent lookup would not find a
// later one for plain integers.
template <typename E>
void Set(std::vector<E>& out, simdjson::dom::element value) {
    const simdjson::dom::array array = value.get_array().value_unsafe();
    if (array.size() == 0) return;
    out.resize(array.size());
    size_t i = 0;
    for (simdjson::dom::element element : array) Set(out[i++], element);
}

}  // namespace

#define TARMAC_FLOOR_KEY(type, name) #name,
#define TARMAC_FLOOR_SET(type, name) \
    Set(row.name, (*field).value);   \
    ++field;
#define TARMAC_FLOOR_SAME(type, name) \
    if (!(a.name == b.name)) return false;

// Must pass before Fill. The size test comes first so that the key index cannot run past the end
// of keys.
void ItemRows::CheckShape(simdjson::dom::array rows) {
    static constexpr std::string_view keys[] = {"id", TARMAC_ITEMCONFIG_FIELDS(TARMAC_FLOOR_KEY)};
    for (simdjson::dom::element element : rows) {
        simdjson::dom::object object;
        if (element.get_object().get(object) || object.size() != std::size(keys))
            throw std::runtime_error("the floor reads rows of the benchmark input's shape only");
        size_t i = 0;
        for (const auto field : object)
            if (field.key != keys[i++]) throw std::runtime_error("unexpected key " + std::string(field.key));
    }
}

// Call Clear before filling again: a new call opens a new block, while At finds rows by division
// and needs every block but the last to be full. Row 130 is entry 2 of block 2.
void ItemRows::Fill(simdjson::dom::array rows) {
    size_t used = BlockRows;
    for (simdjson::dom::element element : rows) {
        if (used == BlockRows) {
            blocks_.push_back(std::make_unique<ItemConfig[]>(BlockRows));
            used = 0;
        }
        ItemConfig& row = blocks_.back()[used++];
        const simdjson::dom::object object = element.get_object().value_unsafe();
        auto field = object.begin();
        Set(row.id, (*field).value);
        ++field;
        TARMAC_ITEMCONFIG_FIELDS(TARMAC_FLOOR_SET)
        ++count_;
    }
}

bool SameRow(const ItemConfig& a, const ItemConfig& b) {
    TARMAC_ITEMCONFIG_FIELDS(TARMAC_FLOOR_SAME)
    return a.id == b.id;
}

#undef TARMAC_FLOOR_KEY
#undef TARMAC_FLOOR_SET
#undef TARMAC_FLOOR_SAME

// A record adds 8 bytes of lengths and at most 3 of padding, so 12 per key suffice. Slots are a
// power of two, for masking, and at least twice maxKeys: 100000 keys give 262144.
MinimalLangTable::MinimalLangTable(size_t textBytes, size_t maxKeys) : arena_(textBytes + 12 * maxKeys) {
    size_t capacity = 16;
    while (capacity < maxKeys * 2) capacity *= 2;
    slots_.resize(capacity);
}

uint64_t MinimalLangTable::Hash(std::string_view key) noexcept {
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ key.size();
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, key.data() + i, sizeof word);
        h = (h ^ word) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, key.data() + i, key.size() - i);
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 29);
}

// A record: key length, text length (4 bytes each), the key, the text, padded to 4 bytes.
std::string_view MinimalLangTable::KeyAt(uint32_t ref) const noexcept {
    uint32_t length;
    std::memcpy(&length, &arena_[ref], sizeof length);
    return {&arena_[ref + 8], length};
}

// Overwrites the arena, so views from an earlier Find become stale. Entries must fit the sizes
// given to the constructor, as nothing grows here.
void MinimalLangTable::Load(simdjson::dom::array entries) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    size_ = 0;
    size_t used = 0;
    const size_t mask = slots_.size() - 1;
    for (simdjson::dom::element element : entries) {
        std::string_view key, text;
        const simdjson::dom::object object = element.get_object().value_unsafe();
        for (const auto field : object) {
            if (field.key == "key") key = field.value.get_string().value_unsafe();
            else if (field.key == "value") text = field.value.get_string().value_unsafe();
        }
        const auto ref = static_cast<uint32_t>(used);
        const uint32_t lengths[2] = {static_cast<uint32_t>(key.size()), static_cast<uint32_t>(text.size())};
        std::memcpy(&arena_[used], lengths, sizeof lengths);
        std::memcpy(&arena_[used + 8], key.data(), key.size());
        std::memcpy(&arena_[used + 8 + key.size()], text.data(), text.size());
        // Rounds up to a multiple of 4: from offset 0, an 11-byte key and 6-byte text end at 25,
        // so the next record starts at 28. Such offsets never equal UINT32_MAX, the free-slot
        // mark.
        used = (used + 8 + key.size() + text.size() + 3) & ~size_t{3};
        const uint64_t hash = Hash(key);
        const auto tag = static_cast<uint32_t>(hash >> 32);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.ref == UINT32_MAX) {
                slot = {tag, ref};
                ++size_;
                break;
            }
            // A repeated key takes the later text and does not count again in size_.
            if (slot.tag == tag && KeyAt(slot.ref) == key) {
                slot.ref = ref;
                break;
            }
        }
    }
}

std::optional<std::string_view> MinimalLangTable::Find(std::string_view key) const noexcept {
    const uint64_t hash = Hash(key);
    const auto tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = slots_.size() - 1;
    // A miss ends at the first free slot; with at most maxKeys keys, half the slots or more are
    // free.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.ref == UINT32_MAX) return std::nullopt;
        if (slot.tag == tag && KeyAt(slot.ref) == key) {
            uint32_t lengths[2];
            std::memcpy(lengths, &arena_[slot.ref], sizeof lengths);
            return std::string_view(&arena_[slot.ref + 8 + lengths[0]], lengths[1]);
        }
    }
}

}  // namespace FloorBuilds
