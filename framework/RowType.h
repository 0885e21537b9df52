#pragma once
// RowType: what the configuration manager knows about one row class: its name (the class name
// without namespace, which is also the table's name), its fields in declaration order (own
// fields, then inherited ones, then `id`), and how to build its table from JSON rows.
//
//   const Core::RowType& type = Core::RowType::Of<ItemConfig>();
//   ConfigManager::Instance().ImportRequired(&type, "config/.../ItemConfig");
//
// RowType::Of<T>() exists only for classes declared with TARMAC_DESCRIBE_ROW (framework/ConfigRow.h);
// anything else fails to compile, so "not a configuration row" cannot be passed by mistake.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/FieldInfo.h"

namespace Core {

namespace detail {
class RowTable;
template <typename T>
struct RowSchema;
template <typename T>
class TypedRowType;
}  // namespace detail

class RowType {
public:
    virtual ~RowType() = default;
    RowType(const RowType&) = delete;
    RowType& operator=(const RowType&) = delete;

    template <typename T>
    static const RowType& Of();

    std::string_view Name() const noexcept { return name_; }
    std::span<const FieldInfo> Fields() const noexcept { return fields_; }
    // The field with exactly this name, or null.
    const FieldInfo* FindField(std::string_view name) const noexcept;
    // The field whose name matches without regard to case (Text::EqualsIgnoreCase), or null.
    const FieldInfo* FindFieldIgnoreCase(std::string_view name) const noexcept;

    // Builds a table from the elements of a "rows" array (non-objects skipped, later ids win).
    virtual std::shared_ptr<const detail::RowTable> BuildTable(simdjson::dom::array rows) const = 0;
    // A table without rows, for a row class whose table file is missing.
    virtual std::shared_ptr<const detail::RowTable> EmptyTable() const = 0;

protected:
    RowType(std::string_view name, std::span<const FieldInfo> fields);
    // Scratch space for FillRow, reused across the rows of one table build.
    struct FillScratch {
        std::vector<simdjson::dom::element> tokens;
        std::vector<uint64_t> seen;  // one bit per field
        // The field each property position matched in the previous row: rows of one table
        // almost always share a key order, so one name comparison usually replaces a lookup.
        std::vector<uint32_t> order;
    };
    // Fills `row` from `object` by the field descriptions (CreateConfig).
    void FillRow(Config& row, simdjson::dom::object object, FillScratch& scratch) const;

private:
    std::string_view name_;
    std::span<const FieldInfo> fields_;
    std::unordered_map<std::string_view, size_t> byName_;
    size_t idIndex_ = 0;
    // With repeated names, which field a property sets depends on the lookup order; the cached
    // property order is then not used.
    bool uniqueNames_ = true;
};

}  // namespace Core
