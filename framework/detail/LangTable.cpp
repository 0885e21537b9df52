#include "framework/detail/LangTable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace Core::detail {
namespace {

constexpr size_t BlockSize = 1 << 20;
constexpr size_t Align = alignof(uint32_t);

}  // namespace

uint64_t LangTable::Hash(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }

bool LangTable::KeyIs(const char* record, std::string_view key) noexcept {
    Header header;
    std::memcpy(&header, record, sizeof header);
    return header.keyLength == key.size() && std::memcmp(record + sizeof header, key.data(), key.size()) == 0;
}

std::string_view LangTable::Value(const char* record) noexcept {
    Header header;
    std::memcpy(&header, record, sizeof header);
    return std::string_view(record + sizeof header + header.keyLength, header.valueLength);
}

LangTable::Slot& LangTable::Locate(std::string_view key, uint64_t hash) const noexcept {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.record == nullptr || (slot.tag == tag && KeyIs(slot.record, key))) return slot;
    }
}

std::optional<std::string_view> LangTable::Find(std::string_view key) const noexcept {
    if (records_.empty()) return std::nullopt;
    const uint64_t hash = Hash(key);
    const size_t next = lastHit_ + 1;
    if (walking_ && next < records_.size() && records_[next].tag == static_cast<uint32_t>(hash >> 32) &&
        KeyIs(records_[next].record, key)) {
        lastHit_ = next;
        return Value(records_[next].record);
    }
    const Slot& slot = Locate(key, hash);
    if (slot.record == nullptr) {
        walking_ = false;
        return std::nullopt;
    }
    walking_ = slot.index == next;
    lastHit_ = slot.index;
    return Value(slot.record);
}

void LangTable::Prefetch(std::string_view key) const noexcept {
    if (slots_.empty()) return;
    __builtin_prefetch(&slots_[Hash(key) & (slots_.size() - 1)]);
}

void LangTable::Grow(size_t count) {
    // Load factor at most one half keeps probes short.
    const size_t needed = (records_.size() + count) * 2;
    if (needed > slots_.size()) {
        size_t capacity = slots_.empty() ? 16 : slots_.size();
        while (capacity < needed) capacity *= 2;
        Rehash(capacity);
    }
    records_.reserve(records_.size() + count);
}

void LangTable::Rehash(size_t capacity) {
    slots_.assign(capacity, Slot{});
    const size_t mask = capacity - 1;
    for (size_t index = 0; index < records_.size(); ++index) {
        const char* record = records_[index].record;
        Header header;
        std::memcpy(&header, record, sizeof header);
        const uint64_t hash = Hash(std::string_view(record + sizeof header, header.keyLength));
        size_t i = hash & mask;
        while (slots_[i].record != nullptr) i = (i + 1) & mask;
        slots_[i] = Slot{record, static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(index)};
    }
}

char* LangTable::Allocate(size_t size) {
    size = (size + Align - 1) & ~(Align - 1);
    while (current_ < blocks_.size() && used_ + size > blocks_[current_].size) {
        ++current_;
        used_ = 0;
    }
    if (current_ == blocks_.size()) {
        const size_t blockSize = size > BlockSize ? size : BlockSize;
        blocks_.push_back(Block{std::make_unique<char[]>(blockSize), blockSize});
        used_ = 0;
    }
    char* out = blocks_[current_].data.get() + used_;
    used_ += size;
    return out;
}

char* LangTable::Begin(std::string_view key, size_t maxLength) {
    if (key.size() > UINT32_MAX || maxLength > UINT32_MAX) throw std::length_error("A language text is too long.");
    char* record = Allocate(sizeof(Header) + key.size() + maxLength);
    if (!key.empty()) std::memcpy(record + sizeof(Header), key.data(), key.size());
    pending_ = record;
    pendingKey_ = std::string_view(record + sizeof(Header), key.size());
    return record + sizeof(Header) + key.size();
}

void LangTable::Commit(size_t length) {
    char* record = pending_;
    pending_ = nullptr;
    const Header header{static_cast<uint32_t>(pendingKey_.size()), static_cast<uint32_t>(length)};
    std::memcpy(record, &header, sizeof header);
    // Give back the unused end of the reservation (it is the last allocation of its block).
    const size_t reserved = static_cast<size_t>(blocks_[current_].data.get() + used_ - record);
    const size_t taken = (sizeof header + header.keyLength + length + Align - 1) & ~(Align - 1);
    if (reserved >= taken) used_ -= reserved - taken;

    if ((records_.size() + 1) * 2 > slots_.size()) Grow(records_.size() + 1);
    const uint64_t hash = Hash(pendingKey_);
    Slot& slot = Locate(pendingKey_, hash);
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    if (slot.record == nullptr) {
        if (records_.size() >= UINT32_MAX) throw std::length_error("The language table is full.");
        slot = Slot{record, tag, static_cast<uint32_t>(records_.size())};
        records_.push_back(Current{record, tag});
    } else {
        slot.record = record;
        records_[slot.index].record = record;
    }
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
    lastHit_ = SIZE_MAX;
    walking_ = false;
    current_ = 0;
    used_ = 0;
    pending_ = nullptr;
}

}  // namespace Core::detail
