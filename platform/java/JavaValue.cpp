/*
 * Names the alternative a JavaValue holds through a table indexed by the variant's index.
 */
#include "platform/java/JavaValue.h"

namespace Java {

const char* TypeName(const JavaValue& value) noexcept {
    // Keep the entries in the order of the variant's alternatives.
    static constexpr const char* names[] = {"null", "bool", "int32", "int64", "float", "double", "string", "object"};
    return names[value.index()];
}

}  // namespace Java
