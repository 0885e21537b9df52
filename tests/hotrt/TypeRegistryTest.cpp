// Type lookup by "Namespace.Type, Module", registration and replacement, static fields and
// factories of host-registered types.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/hotrt/TypeRegistry.h"

namespace {

using HotRuntime::Type;
using HotRuntime::TypeRegistry;
using HotRuntime::Value;

// An empty type of its own, so that a cast can prove which class a factory created.
class Widget : public HotRuntime::Object {};

// The registry is static and outlives each test, so the fixture clears the names used here to keep
// tests independent of their order.
class TypeRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A test registers just some of these names, so unregistering has to accept names that are
        // not there.
        for (const char* name : {"Host.Widget", "Host.Child", "Host.Loop", "Host.Broken"}) TypeRegistry::Unregister(name, "Host.Module");
        TypeRegistry::Unregister("Host.Widget", "Other.Module");
    }
};

TEST_F(TypeRegistryTest, FindsByQualifiedNameAndAnswersNothingOtherwise) {
    TypeRegistry::Register(Type::Of<Widget>("Host.Widget", "Host.Module"));
    struct Case {
        const char* name;
        bool found;
    };
    // Spaces around either part do not matter and the one after the comma is optional, but both
    // parts must be present and match exactly.
    const Case cases[] = {
        {"Host.Widget, Host.Module", true},
        {"Host.Widget,Host.Module", true},
        {"  Host.Widget ,  Host.Module  ", true},
        {"\tHost.Widget\u00A0, Host.Module\u3000", true},  // Unicode white space, as module lists trim
        {"Host.Widget, Host.Module\u200B", false},         // a zero-width space is no white space
        {"Host.Widget", false},               // no module part
        {"Host.Widget, Other.Module", false},  // another module
        {"host.widget, Host.Module", false},   // names are case-sensitive
        {"Host.Widget, ", false},
        {", Host.Module", false},
        {"", false},
        {",", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeRegistry::Find(c.name) != nullptr, c.found);
    }
    EXPECT_TRUE(TypeRegistry::HasModule("Host.Module"));
    EXPECT_TRUE(TypeRegistry::HasModule("Host.Module\u00A0"));
    // "Host" is the beginning of a registered module's name, and a beginning is not a match.
    EXPECT_FALSE(TypeRegistry::HasModule("Host"));
}

TEST_F(TypeRegistryTest, RegisteringAgainReplacesAndHeldTypesStayValid) {
    TypeRegistry::Register(Type("Host.Widget", "Host.Module").AddStaticField("Version", [] { return Value("old"); }));
    auto held = TypeRegistry::Find("Host.Widget, Host.Module");
    TypeRegistry::Register(Type("Host.Widget", "Host.Module").AddStaticField("Version", [] { return Value("new"); }));
    auto current = TypeRegistry::Find("Host.Widget, Host.Module");
    ASSERT_TRUE(held && current);
    EXPECT_EQ(*(*current->FindStaticField("Version"))().AsString(), "new");
    // The held type still answers "old", so registering again must put a new object in place and
    // not change the one that callers hold.
    EXPECT_EQ(*(*held->FindStaticField("Version"))().AsString(), "old");
    // The same full name in another module is another type.
    TypeRegistry::Register(Type("Host.Widget", "Other.Module"));
    // The type just registered in Other.Module has no fields. Had it replaced this one, "Version"
    // would be gone.
    EXPECT_TRUE(TypeRegistry::Find("Host.Widget, Host.Module")->FindStaticField("Version"));
}

TEST_F(TypeRegistryTest, StaticFieldsAreReadWhenAskedAndInheritedThroughBaseTypes) {
    int reads = 0;
    std::string current = "first";
    // The reader captures locals of the test by reference, so it must not be called after the test
    // body ends.
    TypeRegistry::Register(Type("Host.Widget", "Host.Module").AddStaticField("Now", [&] {
        ++reads;
        return Value(current);
    }));
    TypeRegistry::Register(Type("Host.Child", "Host.Module").SetBaseType("Host.Widget, Host.Module"));
    // A base chain that loops ends without an answer instead of hanging.
    TypeRegistry::Register(Type("Host.Loop", "Host.Module").SetBaseType("Host.Loop, Host.Module"));

    auto child = TypeRegistry::Find("Host.Child, Host.Module");
    auto field = child->FindStaticField("Now");
    ASSERT_TRUE(field);
    // Finding the field through the base type must not run its reader.
    EXPECT_EQ(reads, 0);
    // Changed after the lookup but before the call: "second" shows that the value is fetched at
    // the call, and the count of 1 that it is fetched once.
    current = "second";
    EXPECT_EQ(*(*field)().AsString(), "second");
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(child->FindStaticField("Missing"));
    EXPECT_FALSE(TypeRegistry::Find("Host.Loop, Host.Module")->FindStaticField("Now"));
}

TEST_F(TypeRegistryTest, FactoriesCreateNewInstancesAndTheirExceptionsPassOn) {
    TypeRegistry::Register(Type::Of<Widget>("Host.Widget", "Host.Module"));
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void.
    TypeRegistry::Register(Type("Host.Broken", "Host.Module").SetFactory([]() -> std::shared_ptr<HotRuntime::Object> {
        throw std::logic_error("broken constructor");
    }));
    auto widget = TypeRegistry::Find("Host.Widget, Host.Module");
    auto a = widget->CreateInstance();
    auto b = widget->CreateInstance();
    EXPECT_TRUE(a && b);
    // Two calls must give two objects, not one shared instance.
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::dynamic_pointer_cast<Widget>(a));
    // The factory's own exception type must arrive, not a wrapper around it.
    EXPECT_THROW(TypeRegistry::Find("Host.Broken, Host.Module")->CreateInstance(), std::logic_error);
}

TEST(ValueTest, KindsAreTellableApart) {
    EXPECT_TRUE(Value().IsNone());
    EXPECT_EQ(*Value("x").AsString(), "x");
    EXPECT_EQ(*Value(std::int64_t{5}).AsInteger(), 5);
    // Asking for the wrong kind gives an empty answer rather than a conversion or an exception, so
    // callers can test the result before using it.
    EXPECT_FALSE(Value("x").AsSequence());
    auto sequence = Value::Sequence({"a", "b"});
    ASSERT_TRUE(sequence.AsSequence());
    ASSERT_EQ(sequence.AsSequence()->size(), 2u);
    // The elements are values themselves, so reading one takes a second accessor call.
    EXPECT_EQ(*(*sequence.AsSequence())[1].AsString(), "b");
}

}  // namespace
