// Modules loaded in place from an open file: the very file that was opened (and checked) is the
// one mapped, whatever happens to its path afterwards; files a module must not come from are
// refused; reuse works across the two ways of loading.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "platform/engine/Application.h"
#include "platform/hotrt/ModuleFile.h"
#include "platform/hotrt/ModuleLoadError.h"
#include "platform/hotrt/ModuleLoader.h"
#include "platform/hotrt/TypeRegistry.h"
#include "tests/hotrt/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using HotRuntime::ModuleFile;
using HotRuntime::ModuleLoader;
using HotRuntimeTests::ReadFile;
using HotRuntimeTests::UniqueCopy;

// Looks the type up anew on each call, so the answer follows whichever build of the probe is
// registered at that moment. The words for a missing type or a value of another kind let a
// comparison show what was found instead.
std::string ProbeVersion() {
    auto type = HotRuntime::TypeRegistry::Find("Tests.Probe, Tests.ProbeModule");
    if (!type) return "absent";
    auto value = (*type->FindStaticField("Version"))();
    return value.AsString() ? *value.AsString() : "not a string";
}

fs::path WriteModule(const fs::path& path, const std::vector<std::uint8_t>& bytes, fs::perms perms = fs::perms(0644)) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone opens the path. An existing file is truncated, which lets a test write the same path
    // again.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    // The mode is set explicitly because the umask limits the mode of a newly created file: with
    // umask 022, a file meant to be 0664 would end up 0644 and no longer be writable by the group.
    fs::permissions(path, perms);
    return path;
}

// Whether the process maps `path` (the loader mapped that file, not a copy of it).
bool Maps(const fs::path& path) {
    // Linux lists the path of each file-backed mapping here. The lookup uses the canonical path
    // because the kernel shows the resolved one, and the file must still exist for that to work.
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    return text.find(fs::canonical(path).string()) != std::string::npos;
}

ModuleFile OpenOrFail(const fs::path& path) {
    auto file = ModuleFile::Open(path.string());
    // A function that returns a value cannot use the ASSERT macros, so a failed open ends the test
    // through an exception.
    if (!file) throw std::runtime_error("cannot open " + path.string());
    return std::move(*file);
}

TEST(ModuleFileTest, LoadsTheFileInPlace) {
    HotRuntimeTests::TempFolder folder;
    // The unique tail makes these bytes new to the loader. Without it, an earlier test that loaded
    // the same build would turn this load into a reuse.
    const auto bytes = UniqueCopy(ReadFile(PROBE_V1_PATH));
    const auto path = WriteModule(folder.Path() / "Tests.ProbeModule.so", bytes);

    auto file = OpenOrFail(path);
    EXPECT_EQ(file.Size(), bytes.size());
    EXPECT_EQ(file.ReadAll(), bytes);  // what a check reads through the file
    const auto loaded = ModuleLoader::LoadFromFile(std::move(file));

    EXPECT_FALSE(loaded.reused);
    EXPECT_EQ(loaded.byteCount, bytes.size());
    EXPECT_EQ(ProbeVersion(), "1");
    EXPECT_TRUE(Maps(path)) << "the module was copied instead of mapped from its file";
}

TEST(ModuleFileTest, TheOpenedFileIsLoadedEvenWhenItsPathIsReplacedAfterTheCheck) {
    HotRuntimeTests::TempFolder folder;
    const auto path = WriteModule(folder.Path() / "Tests.ProbeModule.so", UniqueCopy(ReadFile(PROBE_V1_PATH)));
    // From here on the test holds the opened file, not its path.
    auto checked = OpenOrFail(path);

    // Between the check and the load another build is renamed over the path.
    const auto swapped = WriteModule(folder.Path() / "other.so", UniqueCopy(ReadFile(PROBE_V2_PATH)));
    // The rename changes what the directory entry points to. The first build's file lives on
    // without a name for as long as it is open.
    fs::rename(swapped, path);

    EXPECT_FALSE(ModuleLoader::LoadFromFile(std::move(checked)).reused);
    // Reopening the path at load time would give "2", the build now found there.
    EXPECT_EQ(ProbeVersion(), "1");
}

TEST(ModuleFileTest, FilesAModuleMustNotComeFromAreRefused) {
    HotRuntimeTests::TempFolder folder;
    const auto bytes = UniqueCopy(ReadFile(PROBE_V1_PATH));
    const auto good = WriteModule(folder.Path() / "good.so", bytes);
    fs::create_symlink(good, folder.Path() / "link.so");
    fs::create_directories(folder.Path() / "folder.so");
    // Mode 0664 differs from the accepted 0644 by the group's write bit, and 0646 below by the
    // write bit of others. The bytes are the same as in the good file.
    WriteModule(folder.Path() / "group.so", bytes, fs::perms(0664));
    WriteModule(folder.Path() / "others.so", bytes, fs::perms(0646));
    // A plain blocking open of a FIFO for reading waits until a writer appears, and here none ever
    // does.
    ASSERT_EQ(::mkfifo((folder.Path() / "fifo.so").c_str(), 0600), 0);  // opening it must not hang

    struct Case {
        const char* label;
        fs::path path;
    };
    const Case cases[] = {
        {"a symbolic link", folder.Path() / "link.so"},
        {"a folder", folder.Path() / "folder.so"},
        {"writable by the group", folder.Path() / "group.so"},
        {"writable by others", folder.Path() / "others.so"},
        {"a FIFO", folder.Path() / "fifo.so"},
        {"missing", folder.Path() / "missing.so"},
        {"an empty path", fs::path()},
    };
    for (const auto& c : cases) EXPECT_FALSE(ModuleFile::Open(c.path.string()).has_value()) << c.label;
    // The counterpart to the refusals: a regular file with the same bytes and mode 0644 opens, so
    // the contents were not what got the others refused.
    EXPECT_TRUE(ModuleFile::Open(good.string()).has_value());
}

TEST(ModuleFileTest, AModuleLoadedBeforeIsReusedWhicheverWayEachLoadCame) {
    HotRuntimeTests::TempFolder folder;
    const auto v1 = UniqueCopy(ReadFile(PROBE_V1_PATH));
    const auto v2 = UniqueCopy(ReadFile(PROBE_V2_PATH));
    const auto first = WriteModule(folder.Path() / "first.so", v1);
    const auto copy = WriteModule(folder.Path() / "copy.so", v1);
    const auto other = WriteModule(folder.Path() / "other.so", v2);

    EXPECT_FALSE(ModuleLoader::LoadFromFile(OpenOrFail(first)).reused);
    // Taken after the first load, so the final comparison counts just what the cases below add.
    const auto count = ModuleLoader::LoadedCount();
    struct Case {
        const char* label;
        bool reused;
        std::function<HotRuntime::LoadedModule()> load;
        const char* version;
    };
    // The cases run in order and build on each other. "Another build" is the one new module, and
    // the two after it switch back and forth between builds that are already loaded, so the
    // version must change although nothing new is mapped.
    const Case cases[] = {
        {"the same file again", true, [&] { return ModuleLoader::LoadFromFile(OpenOrFail(first)); }, "1"},
        {"another file, same bytes", true, [&] { return ModuleLoader::LoadFromFile(OpenOrFail(copy)); }, "1"},
        {"the same bytes from memory", true, [&] { return ModuleLoader::LoadFromBytes(v1); }, "1"},
        {"another build", false, [&] { return ModuleLoader::LoadFromFile(OpenOrFail(other)); }, "2"},
        {"the first build again (a retry)", true, [&] { return ModuleLoader::LoadFromFile(OpenOrFail(copy)); }, "1"},
        {"the other build's bytes from memory", true, [&] { return ModuleLoader::LoadFromBytes(v2); }, "2"},
    };
    for (const auto& c : cases) {
        // The load has to come before the version check, since a reused module must also put its
        // types back in the registry.
        EXPECT_EQ(c.load().reused, c.reused) << c.label;
        EXPECT_EQ(ProbeVersion(), c.version) << c.label;
    }
    EXPECT_EQ(ModuleLoader::LoadedCount(), count + 1);
}

TEST(ModuleFileTest, FilesThatAreNoModuleFailWithTheLoadersMessageNamingTheFile) {
    HotRuntimeTests::TempFolder folder;
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(99);
    std::vector<std::uint8_t> noise(32 * 1024);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"random bytes", noise, "invalid ELF header"},
        {"empty", {}, "is empty"},
    };
    for (const auto& c : cases) {
        const auto count = ModuleLoader::LoadedCount();
        // Both cases write to the same path, and the second write replaces the noise with an empty
        // file.
        const auto path = WriteModule(folder.Path() / "bad.so", c.bytes);
        try {
            // Opening is expected to work even for the empty file. The refusal has to come from
            // the load.
            ModuleLoader::LoadFromFile(OpenOrFail(path));
            ADD_FAILURE() << c.label << ": loaded";
        } catch (const HotRuntime::ModuleLoadError& e) {
            // The loader's reason, and the file it was about: the loader itself only knows the
            // descriptor's "/proc/self/fd/N".
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << c.label << ": " << e.what();
        }
        // A failed load must leave no entry behind in the loader's count.
        EXPECT_EQ(ModuleLoader::LoadedCount(), count) << c.label;
    }
}

TEST(ModuleFileTest, WithoutInPlaceLoadsTheFilesBytesGoToAPrivateFileThatIsRemoved) {
    HotRuntimeTests::TempFolder folder, data;
    const auto path = WriteModule(folder.Path() / "Tests.ProbeModule.so", UniqueCopy(ReadFile(PROBE_V2_PATH)));
    // The private file is created under the persistent data path, so this must be set before the
    // load.
    Engine::Application::SetPersistentDataPath(data.Path().string());
    ModuleLoader::SetUsePrivateFileOnly(true);
    const auto loaded = ModuleLoader::LoadFromFile(OpenOrFail(path));
    // Both settings are static and would carry over to later tests, so they are put back before
    // the results are checked.
    ModuleLoader::SetUsePrivateFileOnly(false);
    Engine::Application::Reset();

    EXPECT_FALSE(loaded.reused);
    EXPECT_EQ(ProbeVersion(), "2");
    EXPECT_FALSE(Maps(path));
    // The call throws when the folder is missing, so this line passes only if the folder was
    // created and then emptied.
    EXPECT_TRUE(fs::is_empty(data.Path() / "HotModules"));
}

}  // namespace
