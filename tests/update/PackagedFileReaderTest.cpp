// The packaged file reader: the provider slot first, the packaged files folder second, and no
// path that could leave the folder, from any source.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/update/UpdateTestSupport.h"
#include "update/PackagedFileReader.h"
#include "update/detail/PackagedFileFetch.h"

namespace {

using Engine::LogLevel;
using Game::AOT::PackagedFileReader;
using Bytes = PackagedFileReader::Bytes;

// Copies the characters one by one, so an empty text gives an empty array and an embedded zero
// byte is kept.
Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Runs the reader against a real folder on disk. The packaged files folder sits one level below
// the temporary root, so a test can place files beside it, outside what a relative path may name
// but still at a known location.
class PackagedFileReaderTest : public UpdateTest::UpdateTestBase {
protected:
    void SetUp() override {
        UpdateTestBase::SetUp();
        root_ = dir.Path();
        packaged_ = root_ / "StreamingAssets";
        std::filesystem::create_directories(packaged_);
        Engine::Application::SetStreamingAssetsPath(packaged_.string());
        PackagedFileReader::DllBytesProvider = nullptr;
    }
    // The provider slots are static and outlive a test, while several lambdas put into them
    // capture locals of the test body by reference. Clearing both slots here keeps a later test
    // from calling into variables that no longer exist.
    void TearDown() override {
        PackagedFileReader::DllBytesProvider = nullptr;
        PackagedFileReader::DllFileProvider = nullptr;
        UpdateTestBase::TearDown();
    }

    void Write(const std::string& relative, const std::string& text) { UpdateTest::WriteFile(packaged_ / relative, text); }

    // The reader's answer for one path.
    std::optional<Bytes> Read(const std::string& relative) {
        std::optional<Bytes> answer;
        // Separates two outcomes that would otherwise both look like an empty optional: the
        // callback came with no bytes, or it never came at all. Even a missing or refused path has
        // to call back.
        bool called = false;
        EXPECT_TRUE(RunToEnd(PackagedFileReader::ReadPackagedFileBytes(relative, [&](std::optional<Bytes> bytes) {
            called = true;
            answer = std::move(bytes);
        })));
        EXPECT_TRUE(called) << relative;
        return answer;
    }


    UpdateTest::TempDir dir;
    std::filesystem::path root_;
    std::filesystem::path packaged_;
};

// The folder holds a file for the path in every case, so "packaged" proves a fall back and
// "provided" proves the provider won. An unset slot, an empty array and an empty optional must all
// lead to the folder, and none of them counts as a problem worth a warning or an error.
TEST_F(PackagedFileReaderTest, TheProviderAnswersFirstAndTheFolderOtherwise) {
    Write("GameConfig/ResourceServerConfig.json", "packaged");
    struct Case {
        const char* label;
        PackagedFileReader::BytesProvider provider;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no provider", nullptr, "packaged"},
        {"provider bytes", [](const std::string&) { return std::optional<Bytes>(ToBytes("provided")); }, "provided"},
        {"empty array counts as no answer", [](const std::string&) { return std::optional<Bytes>(Bytes{}); }, "packaged"},
        {"nothing", [](const std::string&) { return std::optional<Bytes>(); }, "packaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PackagedFileReader::DllBytesProvider = c.provider;
        auto answer = Read("GameConfig/ResourceServerConfig.json");
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE(answer);
        EXPECT_EQ(std::string(answer->begin(), answer->end()), *c.expected);
    }
    EXPECT_TRUE(Lines(LogLevel::Warning).empty());
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

// A throw costs only the read it happened in. The provider stays in its slot, the packaged copy is
// read instead, and the exception's text ends up in the warning.
TEST_F(PackagedFileReaderTest, AProviderThatThrowsLogsOneWarningAndThePackagedCopyIsRead) {
    Write("Hotfix/hotfix_list.txt", "Game.Hotfix.so\n");
    Write("GameConfig/a.json", "{}");
    PackagedFileReader::DllBytesProvider = [](const std::string& path) -> std::optional<Bytes> {
        if (path == "Hotfix/hotfix_list.txt") throw std::runtime_error("package exploded");
        return ToBytes("provided");
    };
    auto list = Read("Hotfix/hotfix_list.txt");
    ASSERT_TRUE(list);
    EXPECT_EQ(std::string(list->begin(), list->end()), "Game.Hotfix.so\n");
    EXPECT_EQ(Lines(LogLevel::Warning),
              std::vector<std::string>{"[HotfixLauncher] 注入的字节来源抛异常，回落包内：Hotfix/hotfix_list.txt -> package exploded"});
    // Another path is still served by the provider.
    auto other = Read("GameConfig/a.json");
    EXPECT_EQ(std::string(other->begin(), other->end()), "provided");
    // The count is still one after the second read, so a successful provider answer adds no
    // warning.
    EXPECT_EQ(Lines(LogLevel::Warning).size(), 1u);
}

// Absence is a normal answer, not an error: with no provider, with a provider that has nothing,
// and for a directory at the requested path. The log has to stay empty at every level, so
// reporting a missing file is left to whoever asked for it.
TEST_F(PackagedFileReaderTest, MissingFilesAnswerNothingAndLogNothing) {
    EXPECT_FALSE(Read("GameConfig/absent.json"));
    PackagedFileReader::DllBytesProvider = [](const std::string&) { return std::optional<Bytes>(); };
    EXPECT_FALSE(Read("Hotfix/absent.so"));
    std::filesystem::create_directories(packaged_ / "Hotfix/folder");
    EXPECT_FALSE(Read("Hotfix/folder"));
    EXPECT_TRUE(log->Messages().empty());
}

// The path check comes before any source is asked. The provider records the paths it receives,
// which shows that a refused path does not even reach it, rather than merely failing to be found.
TEST_F(PackagedFileReaderTest, PathsThatCouldLeaveTheFolderAreRefusedByEverySource) {
    // A file next to the packaged files folder, which a ".." path would reach.
    std::ofstream(root_ / "secret.txt") << "secret";
    // Only a whole ".." segment is a step upwards. A check that searched for two dots anywhere in
    // the path would wrongly refuse this name.
    Write("Hotfix/a..b.txt", "dots in a name are fine");
    std::vector<std::string> asked;
    PackagedFileReader::DllBytesProvider = [&](const std::string& path) {
        asked.push_back(path);
        return std::optional<Bytes>();
    };
    // Covers different ways out. "Hotfix/../../secret.txt" goes down one level and up two, ending
    // beside the packaged folder. An absolute path matters because std::filesystem's "/" operator
    // drops the left side when the right side is absolute. The last entry gives its length, 25,
    // since a plain literal would end at the zero byte after "Hotfix/x": 8 characters, the zero,
    // then 16 more.
    const std::string refused[] = {
        "../secret.txt",
        "Hotfix/../../secret.txt",
        "Hotfix/..",
        "..\\secret.txt",
        (root_ / "secret.txt").string(),  // absolute
        "/etc/passwd",
        "",
        std::string("Hotfix/x\0../../secret.txt", 25),
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Read(path));
    }
    EXPECT_TRUE(asked.empty());
    auto allowed = Read("Hotfix/a..b.txt");
    ASSERT_TRUE(allowed);
    // Exactly one entry: the allowed path was passed on unchanged, and none of the refused ones
    // came before it.
    EXPECT_EQ(asked, std::vector<std::string>{"Hotfix/a..b.txt"});
}

// No frame is stepped after StartRoutine, so both checks hold only if the provider is called, and
// its bytes handed over, before StartRoutine returns.
TEST_F(PackagedFileReaderTest, TheProviderIsAskedInTheFirstStep) {
    int calls = 0;
    PackagedFileReader::DllBytesProvider = [&](const std::string&) {
        ++calls;
        return std::optional<Bytes>(ToBytes("x"));
    };
    bool got = false;
    Engine::StartRoutine(PackagedFileReader::ReadPackagedFileBytes("Hotfix/x", [&](std::optional<Bytes> bytes) { got = bytes.has_value(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got);
}

// A folder that is an address is read through the web request, in a later frame; a read
// abandoned while it waits releases the request and never answers.
TEST_F(PackagedFileReaderTest, AReadAbandonedWhileItWaitsNeverAnswers) {
    Write("Hotfix/big.bin", std::string(4 * 1024 * 1024, '\x07'));
    Engine::Application::SetStreamingAssetsPath("file://" + std::filesystem::absolute(packaged_).string());
    bool answered = false;
    auto handle = Engine::StartRoutine(
        PackagedFileReader::ReadPackagedFileBytes("Hotfix/big.bin", [&](std::optional<Bytes>) { answered = true; }));
    ASSERT_TRUE(handle.IsRunning());  // waiting for the request
    handle.Stop();
    // Time for the read to finish on the network thread and be handed back, had it not been stopped.
    EXPECT_FALSE(TestSupport::StepUntil([&] { return answered; }, 0.2));
    EXPECT_FALSE(answered);
    // The reader still works afterwards.
    EXPECT_EQ(Read("Hotfix/big.bin")->size(), 4u * 1024 * 1024);
}

// A plain folder needs no request: the read answers in the step it is issued, so it costs the boot
// no frame.
TEST_F(PackagedFileReaderTest, APlainFolderAnswersInTheStepTheReadIsIssued) {
    Write("Hotfix/hotfix_list.txt", "Game.Hotfix.so\n");
    std::optional<Bytes> answer;
    auto handle = Engine::StartRoutine(
        PackagedFileReader::ReadPackagedFileBytes("Hotfix/hotfix_list.txt", [&](std::optional<Bytes> bytes) { answer = std::move(bytes); }));
    // The routine has already ended although no frame was stepped, in contrast to the address case
    // above, where the handle is still running at this point.
    EXPECT_FALSE(handle.IsRunning());
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::string(answer->begin(), answer->end()), "Game.Hotfix.so\n");
}

// A module is handed over as an open file where possible and as bytes otherwise. The order is file
// provider, bytes provider, packaged folder, with the path check ahead of them all. Each source
// holds different content, so the content found tells which one answered.
TEST_F(PackagedFileReaderTest, ModulesComeAsCheckedFilesWhereTheyAreFilesAndAsBytesElsewhere) {
    Write("Hotfix/Game.Hotfix.so", "packaged module");
    Write("Hotfix/Shared.so", "packaged, writable by the group");
    // Mode 0664 lets the group write the file. The reader then gives its bytes instead of the file
    // itself, which the table below expects for this path.
    std::filesystem::permissions(packaged_ / "Hotfix/Shared.so", std::filesystem::perms(0664));
    const auto fromPackage = root_ / "checked.so";
    UpdateTest::WriteFile(fromPackage, "checked by the package");
    // Under a umask of 002 a new file usually comes out as 0664, the very mode that turns the
    // answer into bytes. Setting 0644 keeps the "file" cases independent of the machine's setting.
    for (const auto& path : {packaged_ / "Hotfix/Game.Hotfix.so", fromPackage})  // whatever the umask
        std::filesystem::permissions(path, std::filesystem::perms(0644));
    struct Answer {
        std::string form;  // "file", "bytes" or "none"
        std::string content;
    };
    const auto readModule = [&](const std::string& relative) {
        // Stays "none" when the module carries neither a file nor bytes, which is how a missing or
        // refused path is recognised.
        Answer answer{"none", ""};
        EXPECT_TRUE(RunToEnd(PackagedFileReader::ReadPackagedModule(relative, [&](PackagedFileReader::Module module) {
            if (module.file) answer = {"file", [&] {
                                          const auto bytes = module.file->ReadAll();
                                          return std::string(bytes.begin(), bytes.end());
                                      }()};
            else if (module.bytes) answer = {"bytes", std::string(module.bytes->begin(), module.bytes->end())};
        })));
        return answer;
    };
    struct Case {
        const char* label;
        PackagedFileReader::FileProvider files;
        PackagedFileReader::BytesProvider bytes;
        const char* path;
        const char* form;
        const char* content;
    };
    const auto fileOf = [](const std::filesystem::path& path) {
        // Captures the path by value because the returned lambda is stored in the table and called
        // long after this parameter is gone.
        return [path](const std::string&) { return HotRuntime::ModuleFile::Open(path.string()); };
    };
    const auto bytesOf = [](const char* text) {
        return [text](const std::string&) { return std::optional<Bytes>(ToBytes(text)); };
    };
    const auto nothing = [](const std::string&) { return std::optional<HotRuntime::ModuleFile>(); };
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void and would not fit the provider slot.
    const auto throwing = [](const std::string&) -> std::optional<HotRuntime::ModuleFile> { throw std::runtime_error("boom"); };
    // In the last row both providers would answer whatever path they are given, so "none" can only
    // come from the check that runs before them. In the throwing row the result is "provided", not
    // "packaged module": a failed file provider passes on to the bytes provider first.
    const Case cases[] = {
        {"the file provider answers first", fileOf(fromPackage), bytesOf("provided"), "Hotfix/Game.Hotfix.so", "file", "checked by the package"},
        {"no file: the bytes provider", nothing, bytesOf("provided"), "Hotfix/Game.Hotfix.so", "bytes", "provided"},
        {"a throwing file provider falls through", throwing, bytesOf("provided"), "Hotfix/Game.Hotfix.so", "bytes", "provided"},
        {"no provider: the packaged file in place", nullptr, nullptr, "Hotfix/Game.Hotfix.so", "file", "packaged module"},
        {"a packaged file others may write: its bytes", nullptr, nullptr, "Hotfix/Shared.so", "bytes", "packaged, writable by the group"},
        {"missing", nullptr, nullptr, "Hotfix/absent.so", "none", ""},
        {"refused before any source", fileOf(fromPackage), bytesOf("provided"), "Hotfix/../checked.so", "none", ""},
    };
    for (const auto& c : cases) {
        PackagedFileReader::DllFileProvider = c.files;
        PackagedFileReader::DllBytesProvider = c.bytes;
        const Answer answer = readModule(c.path);
        EXPECT_EQ(answer.form, c.form) << c.label;
        EXPECT_EQ(answer.content, c.content) << c.label;
    }
    PackagedFileReader::DllFileProvider = nullptr;
    // One warning for the whole table: only the throwing provider logs. A provider without a file,
    // a group-writable file, a missing path and a refused path stay silent.
    EXPECT_EQ(Lines(LogLevel::Warning),
              std::vector<std::string>{"[HotfixLauncher] 注入的字节来源抛异常，回落包内：Hotfix/Game.Hotfix.so -> boom"});
}

TEST_F(PackagedFileReaderTest, AFolderWithSpacesAndSignsInItsNameIsRead) {
    // These characters have a meaning inside an address: "#" starts a fragment, "?" starts a
    // query, and "%41" decodes to "A". If the name were used unescaped in an address, a different
    // folder would be looked up.
    const auto odd = root_ / "my app #1 %41 ?x";
    std::filesystem::create_directories(odd / "GameConfig");
    std::ofstream(odd / "GameConfig/a.json") << "odd";
    Engine::Application::SetStreamingAssetsPath(odd.string());
    auto answer = Read("GameConfig/a.json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::string(answer->begin(), answer->end()), "odd");
}

TEST(PackagedFileAddressTest, APlainFolderIsReadThroughAFileAddress) {
    using Game::AOT::detail::PackagedFileAddress;
    EXPECT_EQ(PackagedFileAddress("/data/app/StreamingAssets", "Hotfix/hotfix_list.txt"),
              "file:///data/app/StreamingAssets/Hotfix/hotfix_list.txt");
    // A slash at the end of the folder is not doubled when the file name is joined on.
    EXPECT_EQ(PackagedFileAddress("/data/app/StreamingAssets/", "a.json"), "file:///data/app/StreamingAssets/a.json");
    // Folder and file name are both escaped: a space becomes %20, "#" becomes %23 and "%" becomes
    // %25, while the separating slashes stay as they are.
    EXPECT_EQ(PackagedFileAddress("/data/my app #1", "100%.json"), "file:///data/my%20app%20%231/100%25.json");
    // The default folder is relative to the working folder.
    EXPECT_EQ(PackagedFileAddress("StreamingAssets", "a.json"),
              "file://" + (std::filesystem::current_path() / "StreamingAssets/a.json").string());
    // A folder that is itself an address (as on Android) gets nothing in front.
    EXPECT_EQ(PackagedFileAddress("jar:file:///data/app/base.apk!/assets", "Hotfix/x.so"),
              "jar:file:///data/app/base.apk!/assets/Hotfix/x.so");
}

}  // namespace
