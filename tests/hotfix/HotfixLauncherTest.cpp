// The hot-update launcher against real modules: module list handling, load order and progress,
// failures that do not stop the next module, the entry object, and the provider slot.

#include <random>

#include "platform/hotrt/TypeRegistry.h"
#include "tests/hotfix/HotfixTestSupport.h"

namespace {

using namespace HotfixTests;
using Engine::LogLevel;

// The defaulted equality compares the floats exactly, so an expected fraction has to be written as
// 1.0f / 3 and not as a rounded 0.333f.
struct Progress {
    std::string text;
    float fraction;
    bool operator==(const Progress&) const = default;
};

class HotfixLauncherTest : public HotfixFixture {
protected:
    void SetUp() override {
        // The base must run first: it looks up the generated reference list and keeps it in
        // references_, from which TearDown registers it again. Unregistering before that would
        // leave references_ empty and the list gone for the tests that follow.
        HotfixFixture::SetUp();
        // No metadata step here: these tests are about the modules.
        HotRuntime::TypeRegistry::Unregister("AOTGenericReferences", "Assembly-Primary");
    }

    // Runs one whole load and returns the progress calls in the order they came. The callback
    // holds a reference to the local vector, which works because RunToEnd steps frames until the
    // routine has ended.
    std::vector<Progress> LoadAll() {
        std::vector<Progress> progress;
        RunToEnd(HotfixLauncher::LoadAll([&](const std::string& text, float fraction) { progress.push_back({text, fraction}); }));
        return progress;
    }

    // The info line expected for a loaded module. The byte count is part of it, so a match also
    // shows that the file arrived at its full length.
    std::string Loaded(const std::string& name, const Bytes& bytes) {
        return "[HotfixLauncher] 热更程序集已加载: " + name + " (" + std::to_string(bytes.size()) + " bytes)";
    }
};

// One message serves both a list that cannot be read and a list that holds no names.
const char* const ListMissing =
    "[HotfixLauncher] Hotfix/hotfix_list.txt 为空或读不到，游戏不会启动。请先跑 Tools/Graft/3 同步产物。";

TEST_F(HotfixLauncherTest, ARealModuleIsLoadedFromBytesAndItsEntryDriven) {
    const auto module = ReadFile(ENTRY_V1_PATH);
    Write("Hotfix/Game.Hotfix.so", module);
    Write("Hotfix/hotfix_list.txt", "Game.Hotfix.so\n");

    // With one listed file the only progress call is already the last, so its fraction is 1 / 1.
    EXPECT_EQ(LoadAll(), (std::vector<Progress>{{"正在初始化... ", 1.0f}}));
    EXPECT_TRUE(log_->Has(LogLevel::Info, Loaded("Game.Hotfix.so", module)));
    EXPECT_TRUE(Lines(LogLevel::Error).empty());

    auto entry = HotfixLauncher::CreateEntry();
    ASSERT_TRUE(entry);
    EXPECT_TRUE(HotfixLauncher::HasEntry());
    entry->Initialize();
    // RunToEnd returns only after the routine has finished, which puts the "done 1" line before
    // the AfterSceneLoad line in the expected log.
    RunToEnd(entry->RunStartupRoutine());
    entry->AfterSceneLoad();
    // The trailing 1 tells the builds apart: the module at ENTRY_V1_PATH logs 1 and the one at
    // ENTRY_V2_PATH logs 2.
    EXPECT_EQ(Lines(LogLevel::Info, "[HotfixEntry]"),
              (std::vector<std::string>{"[HotfixEntry] Initialize 1", "[HotfixEntry] RunStartupRoutine 1",
                                        "[HotfixEntry] RunStartupRoutine done 1", "[HotfixEntry] AfterSceneLoad 1"}));

    // Every call makes a new instance.
    auto second = HotfixLauncher::CreateEntry();
    ASSERT_TRUE(second);
    EXPECT_NE(entry, second);
}

TEST_F(HotfixLauncherTest, ListNamesAreLoadedExactlyAndInOrder) {
    struct Case {
        const char* label;
        std::string list;
        std::vector<std::string> names;
    };
    // In the first case the text splits into " First.so ", an empty line, "Second.so\t", "
    // Third.so" and another empty line. Trimming and dropping the empty ones leaves three names.
    const Case cases[] = {
        {"CR LF, blank lines, ASCII blanks", " First.so \r\n\r\nSecond.so\t\r\n  Third.so\r\n\r\n",
         {"First.so", "Second.so", "Third.so"}},
        // An editor that pads with U+00A0, or a Chinese input method's U+3000: both are white space.
        {"no-break and ideographic spaces", "First.so\u00A0\r\n\u3000Second.so\u3000\n", {"First.so", "Second.so"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log_->Clear();
        Write("Hotfix/hotfix_list.txt", c.list);
        std::vector<std::string> asked;
        // The provider records each path and answers nothing, so every read falls back to the
        // packaged folder. Only the list exists there, hence one read error per name, and the
        // errors spell out the names exactly as they were parsed.
        HotfixLauncher::DllBytesProvider = [&](const std::string& path) {
            asked.push_back(path);
            return std::optional<Bytes>();
        };
        LoadAll();
        // The list itself goes through the provider too, and before any module.
        std::vector<std::string> expectedAsked{"Hotfix/hotfix_list.txt"};
        std::vector<std::string> expectedErrors;
        for (const auto& name : c.names) {
            expectedAsked.push_back("Hotfix/" + name);
            expectedErrors.push_back("[HotfixLauncher] 热更 DLL 读取失败: " + name);
        }
        EXPECT_EQ(asked, expectedAsked);
        EXPECT_EQ(Lines(LogLevel::Error), expectedErrors);
    }
}

TEST_F(HotfixLauncherTest, ItsReaderNamesAreThePackagedFileReaders) {
    // Comparing addresses proves that both names are one slot, so a provider set through either is
    // seen by the other.
    EXPECT_EQ(&HotfixLauncher::DllBytesProvider, &Game::AOT::PackagedFileReader::DllBytesProvider);
    Write("GameConfig/a.json", "packaged");
    // A path the provider answers with nullopt is read from the packaged folder; that is how
    // GameConfig/a.json is still found below.
    HotfixLauncher::DllBytesProvider = [](const std::string& path) {
        return path == "Hotfix/x" ? std::optional<Bytes>(ToBytes("provided")) : std::nullopt;
    };
    EXPECT_EQ(Read("Hotfix/x"), ToBytes("provided"));
    EXPECT_EQ(Read("GameConfig/a.json"), ToBytes("packaged"));
}

TEST_F(HotfixLauncherTest, AnEmptyOrMissingListLoadsNothing) {
    struct Case {
        const char* label;
        std::optional<std::string> list;
    };
    const Case cases[] = {{"missing", std::nullopt}, {"empty file", ""}, {"only blank lines", "\r\n  \r\n\t\n\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log_->Clear();
        // The folder is shared by all cases, so the previous list is removed first; otherwise a
        // "missing" case placed after another would read that one's file. Removing a file that
        // does not exist is no error here.
        std::filesystem::remove(packaged_ / "Hotfix/hotfix_list.txt");
        if (c.list) Write("Hotfix/hotfix_list.txt", *c.list);
        // Progress is reported per listed file, so a list without names gives no call at all, not
        // even a final 1.0.
        EXPECT_TRUE(LoadAll().empty());
        EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{ListMissing});
    }
}

TEST_F(HotfixLauncherTest, ACorruptModuleIsLoggedAndTheNextModulesStillLoad) {
    // The fixed seed gives the same 4096 bytes on every run, so the loader rejects them for the
    // same reason each time.
    std::mt19937 random(99);
    Bytes noise(4096);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    const auto module = ReadFile(ENTRY_V1_PATH);
    Write("Hotfix/Corrupt.so", noise);
    Write("Hotfix/Game.Hotfix.so", module);
    Write("Hotfix/hotfix_list.txt", "Corrupt.so\nMissing.so\nGame.Hotfix.so\n");

    // Progress after every listed file, whether it loaded or not.
    EXPECT_EQ(LoadAll(), (std::vector<Progress>{{"正在初始化... ", 1.0f / 3}, {"正在初始化... ", 2.0f / 3}, {"正在初始化... ", 1.0f}}));
    auto errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // The tail of this line is the system loader's own text, so only the prefix and the "invalid
    // ELF header" part are compared.
    EXPECT_TRUE(errors[0].starts_with("[HotfixLauncher] 热更程序集加载失败: Corrupt.so -> ModuleLoadError: ")) << errors[0];
    EXPECT_NE(errors[0].find("invalid ELF header"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "[HotfixLauncher] 热更 DLL 读取失败: Missing.so");
    EXPECT_TRUE(log_->Has(LogLevel::Info, Loaded("Game.Hotfix.so", module)));
    EXPECT_TRUE(HotfixLauncher::CreateEntry());
}

TEST_F(HotfixLauncherTest, AListedNameThatLeavesHotfixIsARefusedRead) {
    // Real module bytes outside "Hotfix/", reachable by the two names if they were followed.
    const auto module = ReadFile(ENTRY_V1_PATH);
    Write("Elsewhere/Game.Hotfix.so", module);
    std::vector<std::string> asked;
    HotfixLauncher::DllBytesProvider = [&](const std::string& path) {
        asked.push_back(path);
        return std::optional<Bytes>();
    };
    // The second name is absolute. Joining an absolute path to a folder with std::filesystem drops
    // the folder, so such a name needs refusing just as "../" does.
    const std::string absolute = (packaged_ / "Elsewhere/Game.Hotfix.so").string();
    Write("Hotfix/hotfix_list.txt", "../Elsewhere/Game.Hotfix.so\n" + absolute + "\n");
    LoadAll();
    EXPECT_EQ(Lines(LogLevel::Error), (std::vector<std::string>{"[HotfixLauncher] 热更 DLL 读取失败: ../Elsewhere/Game.Hotfix.so",
                                                               "[HotfixLauncher] 热更 DLL 读取失败: " + absolute}));
    // Neither module name reached the provider: the refusal comes before the provider is asked,
    // not only before the packaged folder is read.
    EXPECT_EQ(asked, std::vector<std::string>{"Hotfix/hotfix_list.txt"});
    EXPECT_TRUE(Lines(LogLevel::Info, "热更程序集已加载").empty());
}

TEST_F(HotfixLauncherTest, TheProviderTakesPrecedenceOverThePackagedModule) {
    Write("Hotfix/Game.Hotfix.so", ReadFile(ENTRY_V1_PATH));
    Write("Hotfix/hotfix_list.txt", "Game.Hotfix.so\n");
    const auto updated = ReadFile(ENTRY_V2_PATH);
    // The return type is spelled out because the two returns differ in type, Bytes and nullopt,
    // and a lambda cannot deduce one from both.
    HotfixLauncher::DllBytesProvider = [&](const std::string& path) -> std::optional<Bytes> {
        if (path == "Hotfix/Game.Hotfix.so") return updated;
        return std::nullopt;  // the list comes from the packaged files folder
    };
    LoadAll();
    EXPECT_TRUE(log_->Has(LogLevel::Info, Loaded("Game.Hotfix.so", updated)));
    auto entry = HotfixLauncher::CreateEntry();
    ASSERT_TRUE(entry);
    entry->Initialize();
    // The 2 comes from the V2 build, so the provider's bytes were run and not merely logged as
    // loaded.
    EXPECT_TRUE(log_->Has(LogLevel::Info, "[HotfixEntry] Initialize 2"));

    // Without the provider, the packaged build is loaded again and becomes the entry.
    HotfixLauncher::DllBytesProvider = nullptr;
    LoadAll();
    HotfixLauncher::CreateEntry()->Initialize();
    EXPECT_TRUE(log_->Has(LogLevel::Info, "[HotfixEntry] Initialize 1"));
}

TEST_F(HotfixLauncherTest, ASecondLoadAllLoadsEveryFileAgain) {
    const auto module = ReadFile(ENTRY_V1_PATH);
    Write("Hotfix/Game.Hotfix.so", module);
    Write("Hotfix/hotfix_list.txt", "Game.Hotfix.so");
    LoadAll();
    LoadAll();
    // A name that is already loaded is not skipped: two runs over one listed file give two
    // "loaded" lines and no error.
    EXPECT_EQ(log_->Count(Loaded("Game.Hotfix.so", module)), 2u);
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
    EXPECT_TRUE(HotfixLauncher::CreateEntry());
}

TEST_F(HotfixLauncherTest, AnEntryThatIsNoGameEntryOrIsAbsentGivesNothing) {
    // First a good entry, so the failures below can show that they leave it in place.
    Write("Hotfix/Game.Hotfix.so", ReadFile(ENTRY_V1_PATH));
    Write("Hotfix/hotfix_list.txt", "Game.Hotfix.so\n");
    LoadAll();
    ASSERT_TRUE(HotfixLauncher::CreateEntry());

    // Same file name and same registered type name as the good module, but this type does not
    // implement the entry interface. It loads without trouble, and the failure shows only in
    // CreateEntry.
    Write("Hotfix/Game.Hotfix.so", ReadFile(NOT_ENTRY_PATH));
    LoadAll();
    EXPECT_FALSE(HotfixLauncher::CreateEntry());
    EXPECT_TRUE(log_->Has(LogLevel::Error, "[HotfixLauncher] Game.Hotfix.HotfixEntry, Game.Hotfix 未实现 Game.AOT.IGameEntry。"));
    // HasEntry still reports the entry made by the first CreateEntry; a failed call returns null
    // without clearing it.
    EXPECT_TRUE(HotfixLauncher::HasEntry());

    // With the type name gone from the registry the lookup itself fails, which has its own error
    // line, distinct from the wrong-interface one.
    HotRuntime::TypeRegistry::Unregister("Game.Hotfix.HotfixEntry", "Game.Hotfix");
    EXPECT_FALSE(HotfixLauncher::CreateEntry());
    EXPECT_TRUE(log_->Has(LogLevel::Error,
                          "[HotfixLauncher] 找不到热更入口 Game.Hotfix.HotfixEntry, Game.Hotfix，游戏不会启动。热更 DLL 未加载或类型名不匹配。"));
    EXPECT_TRUE(HotfixLauncher::HasEntry());
}

TEST_F(HotfixLauncherTest, AnEntryConstructorThatThrowsReachesTheCaller) {
    // Registers the type directly, without a module, so that the factory's exception is the only
    // thing that can go wrong.
    HotRuntime::TypeRegistry::Register(HotRuntime::Type("Game.Hotfix.HotfixEntry", "Game.Hotfix")
                                           .SetFactory([]() -> std::shared_ptr<HotRuntime::Object> {
                                               throw std::runtime_error("entry constructor failed");
                                           }));
    // An exception from the factory is passed on, unlike a missing or unsuitable type, which gives
    // null and an error line.
    EXPECT_THROW(HotfixLauncher::CreateEntry(), std::runtime_error);
    // Takes the throwing factory out again, so that no later test in this process creates its
    // entry from it.
    HotRuntime::TypeRegistry::Unregister("Game.Hotfix.HotfixEntry", "Game.Hotfix");
}

}  // namespace
