/*
 * Builds up a type description through chained setters, then answers two requests from it: create
 * an instance through the stored factory, or find the reader of a static field. The field search
 * starts in the type itself and climbs the base types by name through TypeRegistry, so a base is
 * looked up at the time of the search, not when it is set.
 */
#include "platform/hotrt/Type.h"

#include "platform/engine/Errors.h"
#include "platform/hotrt/TypeRegistry.h"

namespace HotRuntime {

Type::Type(std::string fullName, std::string moduleName)
    : fullName_(std::move(fullName)), moduleName_(std::move(moduleName)) {}

Type& Type::SetFactory(Factory factory) {
    factory_ = std::move(factory);
    return *this;
}

Type& Type::AddStaticField(std::string name, FieldReader reader) {
    for (auto& field : fields_) {
        // A repeated name replaces the earlier reader, so each name occurs once in the list.
        if (field.name == name) {
            field.reader = std::move(reader);
            return *this;
        }
    }
    fields_.push_back({std::move(name), std::move(reader)});
    return *this;
}

Type& Type::SetBaseType(std::string qualifiedName) {
    baseType_ = std::move(qualifiedName);
    return *this;
}

std::shared_ptr<Object> Type::CreateInstance() const {
    if (!factory_) throw Engine::InvalidOperationError("The type " + QualifiedName() + " has no parameterless constructor.");
    return factory_();
}

std::optional<Type::FieldReader> Type::FindStaticField(std::string_view name) const {
    // The base chain is followed through the registry; the bound stops a cycle of base names.
    const Type* type = this;
    std::shared_ptr<const Type> hold;
    for (int depth = 0; type && depth < 64; ++depth) {
        for (const auto& field : type->fields_)
            if (field.name == name && field.reader) return field.reader;
        if (type->baseType_.empty()) return std::nullopt;
        // The shared pointer keeps the base type alive while its fields are searched, even if the
        // registry entry is replaced meanwhile.
        hold = TypeRegistry::Find(type->baseType_);
        type = hold.get();
    }
    return std::nullopt;
}

}  // namespace HotRuntime
