#include "framework/RowType.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "framework/Lang.h"
#include "framework/detail/ConvertValue.h"
#include "framework/detail/RowTable.h"
#include "platform/text/JsonConvert.h"

namespace Core {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}


}  // namespace

RowType::RowType(std::string_view name, std::span<const FieldInfo> fields) : name_(name), fields_(fields) {
    byName_.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        byName_.emplace(fields[i].name, i);
        if (fields[i].name == "id") idIndex_ = i;
    }
}

const FieldInfo* RowType::FindField(std::string_view name) const noexcept {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &fields_[it->second];
}

const FieldInfo* RowType::FindFieldIgnoreCase(std::string_view name) const noexcept {
    if (const auto* exact = FindField(name)) return exact;
    for (const auto& field : fields_)
        if (EqualsIgnoreCase(field.name, name)) return &field;
    return nullptr;
}

void RowType::FillRow(Config& row, simdjson::dom::object object, FillScratch& scratch) const {
    // One pass over the properties finds each field's token (the last one of a repeated name
    // wins, as in a reader that keeps one value per name); the fields are then set in declaration
    // order. Properties usually come in field order, so the next field is tried before the map.
    const size_t count = fields_.size();
    if (scratch.tokens.size() < count) scratch.tokens.resize(count);
    scratch.seen.assign((count + 63) / 64, 0);
    simdjson::dom::element* tokens = scratch.tokens.data();
    uint64_t* seen = scratch.seen.data();
    std::optional<simdjson::dom::element> capitalId;
    size_t expected = 0;
    for (auto property : object) {
        size_t index = count;
        if (expected < count && fields_[expected].name == property.key) {
            index = expected;
        } else if (const auto it = byName_.find(property.key); it != byName_.end()) {
            index = it->second;
        } else if (property.key == "Id") {
            capitalId = property.value;
            continue;
        } else {
            continue;
        }
        tokens[index] = property.value;
        seen[index / 64] |= uint64_t{1} << (index % 64);
        expected = index + 1;
    }
    for (size_t i = 0; i < count; ++i) {
        if ((seen[i / 64] >> (i % 64)) & 1) {
            fields_[i].set(row, tokens[i], *this);
        } else if (i == idIndex_ && capitalId) {
            fields_[i].set(row, *capitalId, *this);
        }
    }
}

namespace detail {

std::string LangValue(const RowType* configType, std::string_view fieldName, std::string_view value) {
    if (fieldName.empty() || value.empty() || configType == nullptr || value.front() != '@') return std::string(value);
    return Lang::Get(value);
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
