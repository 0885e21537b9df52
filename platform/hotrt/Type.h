#pragma once
// Type: one registered type of the runtime: its full name ("Namespace.Type"), the module that
// holds it, an optional factory for its parameterless constructor, named public static fields
// and an optional base type whose static fields it inherits.
//
//   HotRuntime::Type::Of<HotfixEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix")
//       .AddStaticField("Version", [] { return HotRuntime::Value("1"); });
//
// Types are registered with TypeRegistry (a module does it while it loads, through a static
// TypeRegistrar) and found with TypeRegistry::Find("Namespace.Type, Module").

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hotrt/Object.h"
#include "platform/hotrt/Value.h"

namespace HotRuntime {

class Type final {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;
    using FieldReader = std::function<Value()>;

    Type(std::string fullName, std::string moduleName);

    // A type created by T's parameterless constructor.
    template <class T>
    static Type Of(std::string fullName, std::string moduleName) {
        static_assert(std::derived_from<T, Object>,
                      "A creatable type must derive from HotRuntime::Object; register plain types without a factory.");
        static_assert(std::default_initializable<T>, "A creatable type needs a parameterless constructor.");
        Type type(std::move(fullName), std::move(moduleName));
        type.SetFactory([] { return std::shared_ptr<Object>(std::make_shared<T>()); });
        return type;
    }

    Type& SetFactory(Factory factory);
    // The reader runs each time the field is read, so it sees the field's current value.
    Type& AddStaticField(std::string name, FieldReader reader);
    // "Namespace.Type, Module" of the base type; its static fields are inherited.
    Type& SetBaseType(std::string qualifiedName);

    const std::string& FullName() const { return fullName_; }
    const std::string& ModuleName() const { return moduleName_; }
    // "Namespace.Type, Module".
    std::string QualifiedName() const { return fullName_ + ", " + moduleName_; }

    bool CanCreateInstance() const { return static_cast<bool>(factory_); }
    // A new instance; throws Engine::InvalidOperationError when the type has no factory. An
    // exception of the constructor passes on unchanged.
    std::shared_ptr<Object> CreateInstance() const;

    // The reader of a static field, own fields first, then the base types'; none when absent.
    std::optional<FieldReader> FindStaticField(std::string_view name) const;

private:
    struct StaticField {
        std::string name;
        FieldReader reader;
    };
    std::string fullName_;
    std::string moduleName_;
    std::string baseType_;
    Factory factory_;
    std::vector<StaticField> fields_;
};

}  // namespace HotRuntime
