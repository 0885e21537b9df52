#include "framework/RowType.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

#include "framework/Lang.h"
#include "framework/detail/ConvertValue.h"
#include "framework/detail/RowTable.h"
#include "framework/detail/ShortEquals.h"
#include "platform/text/CaseFold.h"
#include "platform/text/JsonConvert.h"

namespace Core {
namespace {

// Whether a property name (`length` bytes at `key`) is `name`.
bool SameName(std::string_view name, const char* key, uint32_t length) noexcept {
    return name.size() == length && detail::ShortEquals(name.data(), key, length);
}

}  // namespace

RowType::RowType(std::string_view name, std::span<const FieldInfo> fields) : name_(name), fields_(fields) {
    byName_.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        byName_.emplace(fields[i].name, i);
        if (fields[i].name == "id") idIndex_ = i;
    }
    uniqueNames_ = byName_.size() == fields.size();
}

const FieldInfo* RowType::FindField(std::string_view name) const noexcept {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &fields_[it->second];
}

const FieldInfo* RowType::FindFieldIgnoreCase(std::string_view name) const noexcept {
    if (const auto* exact = FindField(name)) return exact;
    for (const auto& field : fields_)
        if (Text::EqualsIgnoreCase(field.name, name)) return &field;
    return nullptr;
}

void RowType::FillRow(Config& row, simdjson::dom::object object, FillScratch& scratch) const {
    // One pass over the properties finds each field's token (the last one of a repeated name
    // wins, as in a reader that keeps one value per name); the fields are then set in declaration
    // order. A property is first tried against the field at its position in the previous row,
    // then the field after the previous match, and only then looked up by name.
    const size_t count = fields_.size();
    if (scratch.tokens.size() < count) scratch.tokens.resize(count);
    const size_t words = (count + 63) / 64;
    if (scratch.seen.size() < words) scratch.seen.resize(words);
    // Locals, so that the stores below need not be assumed to change them.
    const FieldInfo* const fields = fields_.data();
    simdjson::dom::element* const tokens = scratch.tokens.data();
    uint64_t* const seen = scratch.seen.data();
    const uint32_t* order = scratch.order.data();
    size_t orderSize = uniqueNames_ ? scratch.order.size() : 0;
    std::fill_n(seen, words, uint64_t{0});
    std::optional<simdjson::dom::element> capitalId;
    size_t expected = 0;
    size_t position = 0;
    const auto end = object.end();
    for (auto it = object.begin(); it != end; ++it, ++position) {
        const uint32_t length = it.key_length();
        const char* const key = it.key_c_str();
        size_t index = count;
        if (position < orderSize) {
            const size_t cached = order[position];
            if (cached < count && SameName(fields[cached].name, key, length)) index = cached;
        }
        if (index == count) {
            const std::string_view name(key, length);
            if (expected < count && fields[expected].name == name) {
                index = expected;
            } else if (const auto found = byName_.find(name); found != byName_.end()) {
                index = found->second;
            } else {
                if (name == "Id") capitalId = it.value();
                continue;
            }
            if (uniqueNames_) {
                if (position >= scratch.order.size()) scratch.order.resize(position + 1, static_cast<uint32_t>(count));
                scratch.order[position] = static_cast<uint32_t>(index);
                order = scratch.order.data();
                orderSize = scratch.order.size();
            }
        }
        tokens[index] = it.value();
        seen[index / 64] |= uint64_t{1} << (index % 64);
        expected = index + 1;
    }
    if (capitalId && idIndex_ < count && !((seen[idIndex_ / 64] >> (idIndex_ % 64)) & 1)) {
        tokens[idIndex_] = *capitalId;
        seen[idIndex_ / 64] |= uint64_t{1} << (idIndex_ % 64);
    }
    for (size_t word = 0; word < words; ++word) {
        // Only the fields present are visited, still in declaration order.
        for (uint64_t bits = seen[word]; bits != 0; bits &= bits - 1) {
            const size_t i = word * 64 + static_cast<size_t>(std::countr_zero(bits));
            fields[i].set(row, tokens[i], *this);
        }
    }
}

namespace detail {

std::string LangValue(const RowType* configType, std::string_view fieldName, std::string_view value) {
    if (fieldName.empty() || value.empty() || configType == nullptr || value.front() != '@') return std::string(value);
    return Lang::Get(value);
}

void AssignLangValue(std::string& out, const RowType* configType, std::string_view fieldName, std::string_view value) {
    if (fieldName.empty() || value.empty() || configType == nullptr || value.front() != '@') {
        // A new string when it must grow, so that it takes exactly the text's size.
        if (value.size() <= out.capacity()) out.assign(value);
        else out = std::string(value);
        return;
    }
    out = Lang::Get(value);
}

void RowTable::Index(std::span<const Config* const> rows) {
    size_t capacity = 16;
    while (capacity < rows.size() * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    const size_t mask = capacity - 1;
    sorted_.reserve(rows.size());
    bool replaced = false;
    for (const Config* row : rows) {
        size_t i = Mix(row->id) & mask;
        while (slots_[i].row != nullptr && slots_[i].id != row->id) i = (i + 1) & mask;
        if (slots_[i].row == nullptr) {
            sorted_.push_back(row);
        } else {
            replaced = true;
        }
        slots_[i] = Slot{row->id, row};  // a later row with the same id wins
    }
    const auto byId = [](const Config* a, const Config* b) { return a->id < b->id; };
    if (replaced) {
        for (const Config*& row : sorted_) row = Find(row->id);
    }
    // Tables are usually written in id order, so the sort is mostly skipped.
    if (!std::is_sorted(sorted_.begin(), sorted_.end(), byId)) std::sort(sorted_.begin(), sorted_.end(), byId);
}

}  // namespace detail
}  // namespace Core
