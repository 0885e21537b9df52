// Real modules built by this test build, loaded from bytes: their types appear, instances are
// created, loading the same bytes again reuses the module, and bad bytes fail with the loader's
// message.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/hotrt/ModuleLoadError.h"
#include "platform/hotrt/ModuleLoader.h"
#include "platform/hotrt/TypeRegistry.h"
#include "tests/hotrt/TestFiles.h"

namespace {

using HotRuntime::ModuleLoader;
using HotRuntime::TypeRegistry;
using HotRuntimeTests::ReadFile;

// Gives a different word for each way the lookup can stop short, so a failed comparison tells a
// missing type from a missing field.
std::string ProbeVersion() {
    auto type = TypeRegistry::Find("Tests.Probe, Tests.ProbeModule");
    if (!type) return "absent";
    auto field = type->FindStaticField("Version");
    if (!field) return "no field";
    auto value = (*field)();
    return value.AsString() ? *value.AsString() : "not a string";
}

TEST(ModuleLoaderTest, LoadsARealModuleFromBytesAndCreatesItsTypes) {
    auto bytes = ReadFile(PROBE_V1_PATH);
    // ReadFile returns an empty vector for a file it cannot open. This stops the test here with a
    // clear cause instead of a loader error further on.
    ASSERT_GT(bytes.size(), 1000u);
    // Whether the module was reused is not checked, because these are the unchanged bytes of the
    // build and another test in this process may have loaded them already.
    auto loaded = ModuleLoader::LoadFromBytes(bytes);
    EXPECT_EQ(loaded.byteCount, bytes.size());
    EXPECT_NE(std::find(loaded.typeNames.begin(), loaded.typeNames.end(), "Tests.Probe, Tests.ProbeModule"), loaded.typeNames.end());
    EXPECT_EQ(ProbeVersion(), "1");

    auto probe = TypeRegistry::Find("Tests.Probe, Tests.ProbeModule");
    ASSERT_TRUE(probe);
    auto created = probe->FindStaticField("Created");
    ASSERT_TRUE(created);
    // The counter lives in the module and keeps its value between tests, so the test measures a
    // difference: two instances must raise it by exactly 2.
    const auto before = *(*created)().AsInteger();
    auto first = probe->CreateInstance();
    auto second = probe->CreateInstance();
    ASSERT_TRUE(first);
    EXPECT_NE(first, second);
    EXPECT_EQ(*(*created)().AsInteger(), before + 2);

    // Inherited static field, through the base type named by the module.
    auto derived = TypeRegistry::Find("Tests.Derived, Tests.ProbeModule");
    ASSERT_TRUE(derived);
    // The module registers Tests.Derived without a "Version" of its own, so the lookup has to go
    // on to the base type Tests.Probe.
    auto inherited = derived->FindStaticField("Version");
    ASSERT_TRUE(inherited);
    EXPECT_EQ(*(*inherited)().AsString(), "1");
}

// The exception starts inside the loaded module and is caught in the host by its standard type, so
// it must cross the module boundary with type and text unchanged.
TEST(ModuleLoaderTest, AConstructorThatThrowsPassesItsExceptionOn) {
    ModuleLoader::LoadFromBytes(ReadFile(PROBE_V1_PATH));
    auto thrower = TypeRegistry::Find("Tests.Thrower, Tests.ProbeModule");
    ASSERT_TRUE(thrower);
    try {
        thrower->CreateInstance();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "probe constructor failed");
    }
    auto plain = TypeRegistry::Find("Tests.Plain, Tests.ProbeModule");
    ASSERT_TRUE(plain);
    // Tests.Plain is registered without a factory. It can be found like other types, but asking it
    // for an instance is an error of the caller, not a null result.
    EXPECT_FALSE(plain->CanCreateInstance());
    EXPECT_THROW(plain->CreateInstance(), Engine::InvalidOperationError);
}

TEST(ModuleLoaderTest, TheSameBytesAgainReuseTheModuleAndTheLatestLoadWins) {
    // Unique tails make both builds new to the loader, whatever other tests loaded before. The
    // expected reuse flags and counts depend on that.
    auto v1 = HotRuntimeTests::UniqueCopy(ReadFile(PROBE_V1_PATH));
    auto v2 = HotRuntimeTests::UniqueCopy(ReadFile(PROBE_V2_PATH));
    ASSERT_NE(v1, v2);

    EXPECT_FALSE(ModuleLoader::LoadFromBytes(v1).reused);
    const auto count = ModuleLoader::LoadedCount();
    auto again = ModuleLoader::LoadFromBytes(v1);
    EXPECT_TRUE(again.reused);
    // Reuse shows in two ways: the flag on the result and a count that has not moved.
    EXPECT_EQ(ModuleLoader::LoadedCount(), count);
    EXPECT_EQ(ProbeVersion(), "1");

    // A different build of the same module is a new module; its types replace the first's.
    auto loaded = ModuleLoader::LoadFromBytes(v2);
    EXPECT_FALSE(loaded.reused);
    EXPECT_EQ(ProbeVersion(), "2");
    EXPECT_EQ(ModuleLoader::LoadedCount(), count + 1);

    // Reloading the first build (a retry) brings its types back without mapping it again.
    EXPECT_TRUE(ModuleLoader::LoadFromBytes(v1).reused);
    EXPECT_EQ(ProbeVersion(), "1");
    EXPECT_EQ(ModuleLoader::LoadedCount(), count + 1);
}

TEST(ModuleLoaderTest, TwoBuildsOfOneModuleKeepTheirOwnState) {
    ModuleLoader::LoadFromBytes(ReadFile(PROBE_V1_PATH));
    auto first = TypeRegistry::Find("Tests.Probe, Tests.ProbeModule");
    // Loading the second build replaces the registered type, but the pointer held from the first
    // lookup must keep working.
    ModuleLoader::LoadFromBytes(ReadFile(PROBE_V2_PATH));
    auto second = TypeRegistry::Find("Tests.Probe, Tests.ProbeModule");
    ASSERT_TRUE(first && second);
    // Two equal pointers would make the counter checks below compare a build with itself.
    ASSERT_NE(first, second);
    // Reads the counter through the type's static field, which runs code of the build that
    // registered it and so reaches that build's own variable.
    auto count = [](const std::shared_ptr<const HotRuntime::Type>& type) {
        return *(*type->FindStaticField("Created"))().AsInteger();
    };
    const auto firstBefore = count(first);
    const auto secondBefore = count(second);
    // The uneven numbers tell the builds apart: the second must rise by 2 and the first by 1. If
    // they shared one counter, both would rise by 3.
    second->CreateInstance();
    second->CreateInstance();
    first->CreateInstance();
    EXPECT_EQ(count(second), secondBefore + 2);
    EXPECT_EQ(count(first), firstBefore + 1);
}

TEST(ModuleLoaderTest, BytesThatAreNoModuleFailWithTheLoadersMessage) {
    std::mt19937 random(1234);
    std::vector<std::uint8_t> noise(64 * 1024);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    auto truncated = ReadFile(PROBE_V1_PATH);
    // The first 200 bytes still start with a valid ELF header, but the parts it points to are
    // gone. The loader therefore gets further than with noise, and the case matches the descriptor
    // path in the message rather than a reason.
    truncated.resize(200);

    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* message;  // part of the loader's message
    };
    const std::vector<Case> cases = {
        {"random bytes", noise, "invalid ELF header"},
        {"a truncated module", truncated, "/proc/self/fd/"},
        {"empty", {}, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto count = ModuleLoader::LoadedCount();
        try {
            ModuleLoader::LoadFromBytes(c.bytes);
            // Unlike FAIL, this records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const HotRuntime::ModuleLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(ModuleLoader::LoadedCount(), count);
    }
    // The process is still fine: a real module loads after the failures.
    EXPECT_NO_THROW(ModuleLoader::LoadFromBytes(ReadFile(PROBE_V2_PATH)));
}

// The module calls the function only inside its factory, which this test never runs. The load
// itself must therefore resolve all symbols instead of waiting for the first call.
TEST(ModuleLoaderTest, AModuleThatNeedsAMissingHostFunctionFailsToLoad) {
    const auto count = ModuleLoader::LoadedCount();
    try {
        ModuleLoader::LoadFromBytes(ReadFile(UNRESOLVED_PATH));
        FAIL() << "loaded";
    } catch (const HotRuntime::ModuleLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("undefined symbol"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("HostFunctionThatDoesNotExist"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ModuleLoader::LoadedCount(), count);
    // The failure must come before the module's static registrars run, or a type whose factory
    // cannot work would stay in the registry.
    EXPECT_FALSE(TypeRegistry::Find("Tests.Unresolved, Tests.UnresolvedModule"));
}

TEST(ModuleLoaderTest, ThePrivateFileFallbackLoadsAndLeavesNoFileBehind) {
    HotRuntimeTests::TempFolder data;
    Engine::Application::SetPersistentDataPath(data.Path().string());
    ModuleLoader::SetUsePrivateFileOnly(true);

    // The bytes must be new to the loader: a reused module would write no private file, and the
    // folder checks would prove nothing.
    auto bytes = HotRuntimeTests::UniqueCopy(ReadFile(PROBE_V2_PATH));
    auto loaded = ModuleLoader::LoadFromBytes(bytes);
    // The switch and the data path are process-wide, so they are restored before the checks.
    ModuleLoader::SetUsePrivateFileOnly(false);
    Engine::Application::Reset();

    EXPECT_FALSE(loaded.reused);
    EXPECT_EQ(ProbeVersion(), "2");
    // The folder itself stays. It is checked first because asking whether a missing folder is
    // empty throws.
    ASSERT_TRUE(std::filesystem::is_directory(data.Path() / "HotModules"));
    EXPECT_TRUE(std::filesystem::is_empty(data.Path() / "HotModules"));
}

}  // namespace
