#include "framework/detail/LangTable.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "framework/detail/ShortEquals.h"

namespace Core::detail {
namespace {

constexpr size_t BlockSize = 1 << 20;
// Fewer pending stores than this are indexed one by one.
constexpr size_t PartitionedBatch = 4096;
constexpr size_t Align = alignof(uint32_t);

// The full 128-bit product of a and b, its halves folded together: every bit of the result
// depends on every bit of both inputs.
uint64_t Fold(uint64_t a, uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32, bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t low = aLow * bLow, mid1 = aLow * bHigh, mid2 = aHigh * bLow, high = aHigh * bHigh;
    const uint64_t middle = (low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
    const uint64_t productLow = (middle << 32) | (low & 0xFFFFFFFFu);
    const uint64_t productHigh = high + (mid1 >> 32) + (mid2 >> 32) + (middle >> 32);
    return productLow ^ productHigh;
#endif
}

constexpr uint64_t Seed0 = 0xa0761d6478bd642fULL;
constexpr uint64_t Seed1 = 0xe7037ed1a0b428dbULL;

}  // namespace

// Keys are short ("@item_name_100001"), so the hash reads them a word at a time: up to 16 bytes
// as two overlapping loads, no byte loop and no length-dependent branch beyond the first few.
uint64_t LangTable::HashOf(std::string_view key) noexcept {
    const char* p = key.data();
    const size_t n = key.size();
    uint64_t a = 0, b = 0, seed = Seed0;
    if (n >= 8) {
        for (size_t i = 0; n - i > 16; i += 16) seed = Fold(LoadWord<uint64_t>(p + i) ^ Seed1, LoadWord<uint64_t>(p + i + 8) ^ seed);
        a = LoadWord<uint64_t>(p + (n > 16 ? n - 16 : 0));
        b = LoadWord<uint64_t>(p + n - 8);
    } else if (n >= 4) {
        a = LoadWord<uint32_t>(p);
        b = LoadWord<uint32_t>(p + n - 4);
    } else if (n > 0) {
        const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
        a = (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1);
    }
    return Fold(Seed1 ^ n, Fold(a ^ Seed1, b ^ seed));
}

LangTable::Header LangTable::HeaderOf(const char* record) noexcept {
    Header header;
    std::memcpy(&header, record, sizeof header);
    return header;
}

std::string_view LangTable::KeyOf(const char* record) noexcept {
    return std::string_view(record + sizeof(Header), HeaderOf(record).keyLength);
}

bool LangTable::KeyIs(const char* record, std::string_view key) noexcept {
    return HeaderOf(record).keyLength == key.size() &&
           ShortEquals(record + sizeof(Header), key.data(), static_cast<uint32_t>(key.size()));
}

std::string_view LangTable::Value(const char* record) noexcept {
    const Header header = HeaderOf(record);
    return std::string_view(record + sizeof header + header.keyLength, header.valueLength);
}

const LangTable::Slot& LangTable::Locate(std::string_view key, uint64_t hash) const noexcept {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.ref == NoRecord || (slot.tag == tag && KeyIs(RecordAt(slot.ref), key))) return slot;
    }
}

std::optional<std::string_view> LangTable::Find(std::string_view key, uint64_t hash) const {
    if (indexed_ != records_.size()) IndexPending();
    if (records_.size() == replaced_) return std::nullopt;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t next = lastHit_ + 1;
    if (walking_ && next < records_.size()) {
        const Current candidate = records_[next];
        if (candidate.ref != NoRecord && candidate.tag == tag && KeyIs(RecordAt(candidate.ref), key)) {
            lastHit_ = next;
            return Value(RecordAt(candidate.ref));
        }
    }
    const Slot& slot = Locate(key, hash);
    if (slot.ref == NoRecord) {
        walking_ = false;
        return std::nullopt;
    }
    const char* record = RecordAt(slot.ref);
    const size_t index = HeaderOf(record).index;
    walking_ = index == next;
    lastHit_ = index;
    return Value(record);
}

size_t LangTable::Size() const {
    IndexPending();
    return records_.size() - replaced_;
}

void LangTable::Grow(size_t count) {
    records_.reserve(records_.size() + count);
    pendingHashes_.reserve(pendingHashes_.size() + count);
}

void LangTable::Rehash(size_t capacity) const {
    slots_.assign(capacity, Slot{});
    const size_t mask = capacity - 1;
    for (size_t index = 0; index < indexed_; ++index) {
        const Ref ref = records_[index].ref;
        if (ref == NoRecord) continue;
        const uint64_t hash = HashOf(KeyOf(RecordAt(ref)));
        size_t i = hash & mask;
        while (slots_[i].ref != NoRecord) i = (i + 1) & mask;
        slots_[i] = Slot{static_cast<uint32_t>(hash >> 32), ref};
    }
}

void LangTable::Insert(Ref ref, size_t index, uint64_t hash) const noexcept {
    // The probe of Locate, reading the new record only when a tag matches: in the grouped order
    // of IndexPending the records are visited out of memory order.
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    size_t i = hash & mask;
    while (slots_[i].ref != NoRecord &&
           !(slots_[i].tag == tag && KeyIs(RecordAt(slots_[i].ref), KeyOf(RecordAt(ref)))))
        i = (i + 1) & mask;
    Slot& slot = slots_[i];
    if (slot.ref == NoRecord) {
        slot = Slot{tag, ref};
        return;
    }
    // A later store of a key that is already there: the key keeps its place in insertion order
    // and takes the new text; this store's own place is left empty.
    const uint32_t kept = HeaderOf(RecordAt(slot.ref)).index;
    char* record = RecordAt(ref);
    std::memcpy(record + offsetof(Header, index), &kept, sizeof kept);
    records_[kept].ref = ref;
    slot.ref = ref;
    records_[index].ref = NoRecord;
    ++replaced_;
}

void LangTable::IndexPending() const {
    const size_t first = indexed_;
    const size_t count = records_.size() - first;
    if (count == 0) return;
    // Load factor at most 0.8: with 8-byte slots a probe rarely leaves its cache line, and the
    // array stays small enough for the cache while it is filled.
    const size_t needed = (records_.size() - replaced_) * 5 / 4 + 1;
    if (needed > slots_.size()) {
        size_t capacity = slots_.empty() ? 16 : slots_.size();
        while (capacity < needed) capacity *= 2;
        Rehash(capacity);
    }
    const size_t mask = slots_.size() - 1;
    if (count < PartitionedBatch) {
        for (size_t j = 0; j < count; ++j) Insert(records_[first + j].ref, first + j, pendingHashes_[j]);
    } else {
        // Grouped by the region of the probe array each key's slot lies in (a stable counting
        // sort, so stores of one key keep their order): each region is then written while it is
        // in the cache. At most 256 regions.
        const unsigned bits = static_cast<unsigned>(std::countr_zero(slots_.size()));
        const unsigned shift = bits > 8 ? bits - 8 : 0;
        std::vector<uint32_t> starts((slots_.size() >> shift) + 1, 0);
        for (size_t j = 0; j < count; ++j) ++starts[((pendingHashes_[j] & mask) >> shift) + 1];
        for (size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
        // Kept between loads (a reload then touches no fresh memory); freed with the table.
        order_.resize(count);
        for (size_t j = 0; j < count; ++j) {
            const uint64_t hash = pendingHashes_[j];
            order_[starts[(hash & mask) >> shift]++] =
                Pending{hash, records_[first + j].ref, static_cast<uint32_t>(first + j)};
        }
        for (const Pending& entry : order_) Insert(entry.ref, entry.index, entry.hash);
    }
    indexed_ = records_.size();
    pendingHashes_.clear();
}

char* LangTable::Allocate(size_t size) {
    size = (size + Align - 1) & ~(Align - 1);
    // A reference reaches offsets below BlockSize only. A larger block (made for one large text,
    // or handed out again after Clear) takes a record at offset 0, and past that only as much as
    // an ordinary block would.
    const auto fits = [&](const Block& block) {
        return used_ + size <= block.size && (used_ == 0 || used_ + size <= BlockSize);
    };
    while (current_ < blocks_.size() && !fits(blocks_[current_])) {
        ++current_;
        used_ = 0;
    }
    if (current_ == blocks_.size()) {
        // Block numbers must fit a reference, the last one being NoRecord's.
        if (blocks_.size() + 1 >= (size_t{1} << (32 - OffsetBits))) throw std::length_error("The language table is full.");
        const size_t blockSize = size > BlockSize ? size : BlockSize;
        blocks_.push_back(Block{std::make_unique<char[]>(blockSize), blockSize});
        used_ = 0;
    }
    char* out = blocks_[current_].data.get() + used_;
    pendingRef_ = static_cast<Ref>((current_ << OffsetBits) | (used_ >> 2));
    used_ += size;
    return out;
}

char* LangTable::Begin(std::string_view key, size_t maxLength, uint64_t hash) {
    if (key.size() > UINT32_MAX || maxLength > UINT32_MAX) throw std::length_error("A language text is too long.");
    char* record = Allocate(sizeof(Header) + key.size() + maxLength);
    if (!key.empty()) std::memcpy(record + sizeof(Header), key.data(), key.size());
    pending_ = record;
    pendingKey_ = std::string_view(record + sizeof(Header), key.size());
    pendingHash_ = hash;
    return record + sizeof(Header) + key.size();
}

void LangTable::Commit(size_t length) {
    char* record = pending_;
    pending_ = nullptr;
    if (records_.size() >= UINT32_MAX) throw std::length_error("The language table is full.");
    const Header header{static_cast<uint32_t>(pendingKey_.size()), static_cast<uint32_t>(length),
                        static_cast<uint32_t>(records_.size())};
    std::memcpy(record, &header, sizeof header);
    // Give back the unused end of the reservation (it is the last allocation of its block).
    const size_t reserved = static_cast<size_t>(blocks_[current_].data.get() + used_ - record);
    const size_t taken = (sizeof header + header.keyLength + length + Align - 1) & ~(Align - 1);
    if (reserved >= taken) used_ -= reserved - taken;
    pendingHashes_.push_back(pendingHash_);
    records_.push_back(Current{pendingRef_, static_cast<uint32_t>(pendingHash_ >> 32)});
}

void LangTable::Cancel() noexcept {
    if (pending_ == nullptr) return;
    used_ = static_cast<size_t>(pending_ - blocks_[current_].data.get());
    pending_ = nullptr;
}

void LangTable::Set(std::string_view key, std::string_view value) {
    char* out = Begin(key, value.size());
    if (!value.empty()) std::memcpy(out, value.data(), value.size());
    Commit(value.size());
}

void LangTable::Clear() noexcept {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    records_.clear();
    pendingHashes_.clear();
    indexed_ = 0;
    replaced_ = 0;
    lastHit_ = SIZE_MAX;
    walking_ = false;
    current_ = 0;
    used_ = 0;
    pending_ = nullptr;
}

}  // namespace Core::detail
