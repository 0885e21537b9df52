#pragma once
// The declarative form of a configuration row: one field list, from which both the class's
// members and the field descriptions that ConfigManager uses are generated.
//
//   #define TARMAC_ITEMCONFIG_FIELDS(F) F(std::string, name) F(std::vector<int32_t>, getWay)
//   class ItemConfig final : public Core::Config {
//   public:
//       TARMAC_ITEMCONFIG_FIELDS(TARMAC_DECLARE_FIELD)
//   };
//   TARMAC_DESCRIBE_ROW(ItemConfig, TARMAC_ITEMCONFIG_FIELDS)
//
// A derived row lists its own fields and names its base's list, which comes after them:
//   TARMAC_DESCRIBE_DERIVED_ROW(BattleSystem::BattleIntervalEffectConfig,
//                               TARMAC_BATTLEINTERVALEFFECTCONFIG_FIELDS, TARMAC_BATTLEEFFECTCONFIG_FIELDS)
//
// Use the macros at global scope (outside any namespace), with the row's qualified name. Field
// names are the JSON property names, letter case included. Array fields that are "none" (an empty
// or missing JSON array) are empty vectors; text fields are std::string.

#include <simdjson.h>

#include <any>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/Config.h"
#include "framework/RowType.h"
#include "framework/detail/ConvertValue.h"
#include "framework/detail/RowTable.h"

namespace Core::detail {

// Specialised by TARMAC_DESCRIBE_ROW; the primary template marks a class that was not declared.
template <typename T>
struct RowSchema {
    static constexpr bool Undeclared = true;
};

// The class name without namespace: "BattleSystem::BattleConstConfig" gives "BattleConstConfig".
constexpr std::string_view SimpleName(std::string_view qualified) {
    const auto at = qualified.rfind("::");
    return at == std::string_view::npos ? qualified : qualified.substr(at + 2);
}

template <typename M>
constexpr std::string_view TypeName() {
    if constexpr (std::is_same_v<M, std::string>) return "text";
    else if constexpr (std::is_same_v<M, int32_t>) return "int";
    else if constexpr (std::is_same_v<M, int64_t>) return "long";
    else if constexpr (std::is_same_v<M, float>) return "float";
    else if constexpr (std::is_same_v<M, double>) return "double";
    else if constexpr (std::is_same_v<M, bool>) return "bool";
    else if constexpr (IsVector<M>::value) {
        using E = typename M::value_type;
        if constexpr (IsVector<E>::value) {
            using E2 = typename E::value_type;
            if constexpr (std::is_same_v<E2, std::string>) return "text[][]";
            else if constexpr (std::is_same_v<E2, int32_t>) return "int[][]";
            else if constexpr (std::is_same_v<E2, int64_t>) return "long[][]";
            else if constexpr (std::is_same_v<E2, float>) return "float[][]";
            else if constexpr (std::is_same_v<E2, double>) return "double[][]";
            else return "array[][]";
        } else if constexpr (std::is_same_v<E, std::string>) return "text[]";
        else if constexpr (std::is_same_v<E, int32_t>) return "int[]";
        else if constexpr (std::is_same_v<E, int64_t>) return "long[]";
        else if constexpr (std::is_same_v<E, float>) return "float[]";
        else if constexpr (std::is_same_v<E, double>) return "double[]";
        else if constexpr (std::is_same_v<E, bool>) return "bool[]";
        else return "array";
    } else if constexpr (std::is_enum_v<M>) return "enum";
    else return "object";
}

template <typename Row, typename M, auto Member>
void SetField(Config& row, simdjson::dom::element token, const RowType& rowType, std::string_view name) {
    AssignValue<M>(static_cast<Row&>(row).*Member, token, name, &rowType);
}

template <typename Row, typename M, auto Member>
Object GetField(const Config& row) {
    const M& value = static_cast<const Row&>(row).*Member;
    if constexpr (IsVector<M>::value) {
        if (value.empty()) return Object();
    }
    return Object(value);
}

template <typename Row>
class TypedRowType final : public RowType {
public:
    TypedRowType(std::string_view name, std::span<const FieldInfo> fields) : RowType(name, fields) {}

    std::shared_ptr<const RowTable> BuildTable(simdjson::dom::array rows) const override {
        auto table = std::make_shared<TypedRowTable<Row>>();
        FillScratch scratch;
        for (auto element : rows) {
            simdjson::dom::object object;
            if (element.get_object().get(object)) continue;
            FillRow(table->Add(), object, scratch);
        }
        table->Finish();
        return table;
    }
    std::shared_ptr<const RowTable> EmptyTable() const override {
        auto table = std::make_shared<TypedRowTable<Row>>();
        table->Finish();
        return table;
    }
};

}  // namespace Core::detail

namespace Core {

template <typename T>
const RowType& RowType::Of() {
    static_assert(std::is_base_of_v<Config, T>, "A configuration row must derive from Core::Config.");
    static_assert(!requires { detail::RowSchema<T>::Undeclared; },
                  "Declare the row with TARMAC_DESCRIBE_ROW (framework/ConfigRow.h).");
    static const detail::TypedRowType<T> type(detail::RowSchema<T>::Name, detail::RowSchema<T>::Fields());
    return type;
}

}  // namespace Core

// Declares one member of the row, at its zero value.
#define TARMAC_DECLARE_FIELD(type, name) type name{};

// One field description; the name string also serves the setter's "@" localisation.
#define TARMAC_FIELD_INFO(type, fieldName)                                                            \
    ::Core::FieldInfo{#fieldName, ::Core::detail::TypeName<type>(),                                   \
                      [](::Core::Config& row, ::simdjson::dom::element token, const ::Core::RowType& rt) { \
                          ::Core::detail::SetField<Self, type, &Self::fieldName>(row, token, rt, #fieldName); \
                      },                                                                              \
                      &::Core::detail::GetField<Self, type, &Self::fieldName>},

#define TARMAC_ID_FIELD_INFO() TARMAC_FIELD_INFO(int64_t, id)

#define TARMAC_DESCRIBE_ROW(Row, FIELDS)                                                \
    template <>                                                                         \
    struct Core::detail::RowSchema<Row> {                                               \
        using Self = Row;                                                               \
        static constexpr std::string_view Name = ::Core::detail::SimpleName(#Row);      \
        static std::span<const ::Core::FieldInfo> Fields() {                            \
            static const ::Core::FieldInfo fields[] = {FIELDS(TARMAC_FIELD_INFO) TARMAC_ID_FIELD_INFO()}; \
            return fields;                                                              \
        }                                                                               \
    };

#define TARMAC_DESCRIBE_DERIVED_ROW(Row, FIELDS, BASE_FIELDS)                           \
    template <>                                                                         \
    struct Core::detail::RowSchema<Row> {                                               \
        using Self = Row;                                                               \
        static constexpr std::string_view Name = ::Core::detail::SimpleName(#Row);      \
        static std::span<const ::Core::FieldInfo> Fields() {                            \
            static const ::Core::FieldInfo fields[] = {                                 \
                FIELDS(TARMAC_FIELD_INFO) BASE_FIELDS(TARMAC_FIELD_INFO) TARMAC_ID_FIELD_INFO()}; \
            return fields;                                                              \
        }                                                                               \
    };
