#pragma once
// A built configuration table: rows by id and in id order. The typed subclass owns the rows in
// fixed-size blocks (so building never moves a row and freed blocks are reused by the allocator);
// the table is immutable once built and shared by everyone who holds a row of it.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/Config.h"

namespace Core::detail {

class RowTable {
public:
    virtual ~RowTable() = default;

    // The row with that id, or null. An open-addressing table keyed by id: one probe in the
    // usual case.
    const Config* Find(int64_t id) const noexcept {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = Mix(id) & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.row == nullptr) return nullptr;
            if (slot.id == id) return slot.row;
        }
    }
    // Every row, id ascending.
    std::span<const Config* const> Sorted() const noexcept { return sorted_; }
    size_t Count() const noexcept { return sorted_.size(); }

protected:
    // Called once the rows are in place: later rows with the same id replace earlier ones.
    void Index(std::span<const Config* const> rows);

private:
    static uint64_t Mix(int64_t id) noexcept {
        uint64_t x = static_cast<uint64_t>(id);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return x;
    }

    // The id sits next to the pointer so that a probe does not touch the row.
    struct Slot {
        int64_t id = 0;
        const Config* row = nullptr;
    };
    std::vector<Slot> slots_;
    std::vector<const Config*> sorted_;
};

template <typename T>
class TypedRowTable final : public RowTable {
public:
    static constexpr size_t BlockRows = 64;

    // Appends a zero-valued row and returns it; rows never move.
    T& Add() {
        if (blocks_.empty() || used_ == BlockRows) {
            blocks_.push_back(std::make_unique<T[]>(BlockRows));
            used_ = 0;
        }
        T& row = blocks_.back()[used_++];
        pointers_.push_back(&row);
        return row;
    }
    // Indexes the rows added so far; call once, after the last Add.
    void Finish() {
        Index(pointers_);
        pointers_ = {};
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t used_ = 0;
    std::vector<const Config*> pointers_;
};

}  // namespace Core::detail
