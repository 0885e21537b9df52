// Preferences: values in memory, the file in the data folder, corrupt and unwritable files, and
// saves cut short by a killed process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/detail/PreferencesFile.h"
#include "tests/engine/web/TempFolder.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using Engine::Preferences;
using Engine::detail::PreferencesFile;

// Drives the process-wide Preferences against a real file in a temporary data folder. Setters and
// deletes change memory, Save writes the file, and Reset forgets the memory so that the next use
// loads again from the data folder set at that time. Tests therefore prepare files after Reset and
// before the first call that touches a value. The helpers read and write raw bytes beside
// Preferences, to plant bad files and to see exactly what Save left.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes can be read back at
    // once. Old content is replaced. The folder must exist beforehand, since a failed open is not
    // reported here.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test its own data folder path and an empty start. The folder itself is not created
// here: a test makes it, or the first Save does.
class PreferencesTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        data = folder / "data";
        Engine::Application::SetPersistentDataPath(data);
        // Drops what an earlier test left in the shared values. Loading waits for the next use, so
        // a test can still plant files after this.
        Preferences::Reset();
    }
    std::string File() const { return data + "/preferences.json"; }
    // Throws if the data folder does not exist. The order of the names is unspecified, so sort
    // them before comparing more than one.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(data)) names.push_back(entry.path().filename().string());
        return names;
    }

    WebTest::TempFolder folder;
    std::string data;
};

TEST_F(PreferencesTest, SetGetDefaultHasAndDelete) {
    EXPECT_EQ(Preferences::GetString("absent"), "");
    EXPECT_EQ(Preferences::GetString("absent", "fallback"), "fallback");
    EXPECT_FALSE(Preferences::HasKey("absent"));

    Preferences::SetString("a", "1");
    Preferences::SetString("b", "");
    Preferences::SetString("a", "2");
    EXPECT_EQ(Preferences::GetString("a", "fallback"), "2");
    EXPECT_TRUE(Preferences::HasKey("b"));
    EXPECT_EQ(Preferences::GetString("b", "fallback"), "") << "an empty value is stored, not absent";

    Preferences::DeleteKey("a");
    Preferences::DeleteKey("never-set");
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_TRUE(Preferences::HasKey("b"));
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("b"));
    // No file exists here, and that is an ordinary empty start: unlike a corrupt file, it logs no
    // warning.
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(PreferencesTest, SavedValuesPersistAcrossResetAndUnsavedOnesDoNot) {
    const std::string tricky = "line\n\"quoted\" \\ \x01 \xE7\x89\x88\xE6\x9C\xAC";
    Preferences::SetString("ResourceUpdate.LastVersion", "1.4.2");
    Preferences::SetString("tricky", tricky);
    Preferences::Save();
    Preferences::SetString("unsaved", "x");

    Preferences::Reset();
    EXPECT_EQ(Preferences::GetString("ResourceUpdate.LastVersion"), "1.4.2");
    EXPECT_EQ(Preferences::GetString("tricky"), tricky);
    EXPECT_FALSE(Preferences::HasKey("unsaved"));
    // A finished save leaves no temporary file beside the real one.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"preferences.json"}));
    EXPECT_TRUE(log->Entries().empty());

    // Deleting changes memory alone; without the Save the old values would return after the Reset.
    Preferences::DeleteAll();
    Preferences::Save();
    Preferences::Reset();
    EXPECT_FALSE(Preferences::HasKey("ResourceUpdate.LastVersion"));
}

TEST_F(PreferencesTest, FileIsTheDocumentedJsonObjectInTheDataFolder) {
    Preferences::SetString("b", "2");
    Preferences::SetString("a", "x\"y");
    Preferences::Save();
    EXPECT_EQ(Preferences::FilePath(), File());
    EXPECT_EQ(ReadFile(File()), "{\n  \"a\": \"x\\\"y\",\n  \"b\": \"2\"\n}\n");
}

TEST_F(PreferencesTest, LoadsFromTheDataFolderSetAtFirstUse) {
    Preferences::SetString("where", "first");
    Preferences::Save();

    const std::string second = folder / "second";
    Engine::Application::SetPersistentDataPath(second);
    // Still loaded from the first folder: a changed setting alone does not move the values.
    EXPECT_EQ(Preferences::GetString("where"), "first");
    EXPECT_EQ(Preferences::FilePath(), File());

    // From here the next use loads from the second folder, which holds no file yet, so "where"
    // falls back to "none". The first folder's file must keep its old content through the later
    // save.
    Preferences::Reset();
    EXPECT_EQ(Preferences::GetString("where", "none"), "none");
    Preferences::SetString("where", "second");
    Preferences::Save();
    EXPECT_EQ(ReadFile(second + "/preferences.json"), "{\n  \"where\": \"second\"\n}\n");
    EXPECT_EQ(ReadFile(File()), "{\n  \"where\": \"first\"\n}\n");
}

TEST_F(PreferencesTest, CorruptFileGivesEmptyPreferencesAndAWarningNamingIt) {
    // An empty file counts as corrupt, although a missing one does not. The other rows cover wrong
    // JSON shapes, a cut string, bytes that are not UTF-8, and NUL bytes.
    const std::vector<std::string> corrupt = {
        "", "not json", "[\"a\"]", "{\"a\": 1}", "{\"a\": \"cut", std::string("{\"a\":\"\xff\xfe\"}"), std::string(3, '\0'),
    };
    for (const std::string& bytes : corrupt) {
        SCOPED_TRACE(bytes);
        fs::create_directories(data);
        WriteFile(File(), bytes);
        Preferences::Reset();
        // The load, and with it the warning, happens in the HasKey below, so clearing here leaves
        // exactly this round's messages to count.
        log->Clear();
        EXPECT_FALSE(Preferences::HasKey("a"));
        auto warnings = log->Messages(Engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(File()), std::string::npos) << warnings[0];
        EXPECT_EQ(ReadFile(File()), bytes) << "reading must not touch the file";

        // The next save replaces it with a sound file.
        Preferences::SetString("a", "fixed");
        Preferences::Save();
        Preferences::Reset();
        EXPECT_EQ(Preferences::GetString("a"), "fixed");
        fs::remove(File());
    }
}

TEST_F(PreferencesTest, FolderInPlaceOfTheFileReadsAsEmptyWithAWarningAndSaveRaises) {
    // A folder with something in it occupies the file's own path, so it can neither be read as a
    // file nor be replaced by one.
    fs::create_directories(fs::path(File()) / "inner");
    // As the first use, this set triggers the load, which is where the warning comes from.
    Preferences::SetString("k", "v");
    auto warnings = log->Messages(Engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(File()), std::string::npos) << warnings[0];

    try {
        Preferences::Save();
        FAIL() << "Save must raise";
    } catch (const Engine::InvalidOperationError& e) {
        EXPECT_NE(e.Message().find(File()), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Preferences::GetString("k"), "v") << "values stay in memory";
    // The temporary file is gone, the folder in the way is untouched.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"preferences.json"}));
    EXPECT_TRUE(fs::is_directory(fs::path(File()) / "inner"));
}

TEST_F(PreferencesTest, SaveRaisesWhenTheDataFolderCannotExist) {
    // The data folder's parent is a regular file, so no folder can be made there (even as root).
    WriteFile(folder / "plain-file", "x");
    const std::string impossible = folder / "plain-file/data";
    Engine::Application::SetPersistentDataPath(impossible);
    Preferences::Reset();
    // Setting a value works without a usable folder; the failure surfaces in Save, whose message
    // names the full path.
    Preferences::SetString("k", "v");
    try {
        Preferences::Save();
        FAIL() << "Save must raise";
    } catch (const Engine::InvalidOperationError& e) {
        EXPECT_NE(e.Message().find(impossible + "/preferences.json"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(ReadFile(folder / "plain-file"), "x");
}

TEST_F(PreferencesTest, SetStringRefusesWhatTheFileCouldNotHold) {
    struct Case {
        std::string key;
        std::string value;
        std::string param;
    };
    // The bad texts are a byte that UTF-8 does not allow, a two-byte sequence cut after its first
    // byte, and an encoded surrogate (ED A0 80 is U+D800), which UTF-8 forbids. An empty key is
    // refused, while an empty value is allowed.
    for (const Case& c : {Case{"", "v", "key"}, Case{"bad\xff", "v", "key"}, Case{"k", "\xC3", "value"},
                          Case{"k", "\xED\xA0\x80 surrogate", "value"}}) {
        SCOPED_TRACE(c.key + "=" + c.value);
        try {
            Preferences::SetString(c.key, c.value);
            FAIL() << "SetString must raise";
        } catch (const Engine::ArgumentError& e) {
            // Key and value share one error type, so the parameter name shows which of them was
            // refused.
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
    // A refused call must not store the key with a damaged value.
    EXPECT_FALSE(Preferences::HasKey("k"));
}

TEST_F(PreferencesTest, LeftoverTemporariesOfACutSaveAreRemovedOnLoad) {
    fs::create_directories(data);
    // The name is the real file's name plus a ".tmp-" suffix, which marks it for removal;
    // other.txt lacks it and has to stay.
    WriteFile(File() + ".tmp-abc123", "{\"half\": \"writ");
    WriteFile(data + "/other.txt", "kept");
    // This first use does the cleanup. The half-written text is not taken over as values.
    EXPECT_FALSE(Preferences::HasKey("half"));
    auto names = FolderEntries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.txt"}));
}

// The threads start before anything was read, so the first uses (the file's path included) race
// for the data folder too.
TEST_F(PreferencesTest, ConcurrentUseFromSeveralThreads) {
    const std::string expectedPath = File();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &expectedPath] {
            EXPECT_EQ(Preferences::FilePath(), expectedPath);
            for (int i = 0; i < 200; ++i) {
                // Keys such as "t2.17" belong to one thread, so each thread must read back its own
                // write whatever the others do.
                std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
                Preferences::SetString(key, std::to_string(i));
                EXPECT_EQ(Preferences::GetString(key), std::to_string(i));
            }
        });
    for (auto& thread : threads) thread.join();
    Preferences::Save();
    Preferences::Reset();
    // Checks the last key of each thread after a reload, so the values must have reached the file
    // and not just memory.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(Preferences::GetString("t" + std::to_string(t) + ".199"), "199");
}

// A child process saves new content over and over and is killed at a random moment (after a
// random number of finished saves, plus a random delay). Whatever point the kill hits, the file
// must hold one complete generation, at least as new as the last save reported finished.
TEST_F(PreferencesTest, KilledDuringRepeatedSavesLeavesTheOldOrTheNewContent) {
    // At 256 KiB a save takes long enough for the kill to land in the middle of one.
    constexpr size_t PayloadSize = 256 * 1024;
    // The fixed seed repeats the same waits and delays on every run, though scheduling still
    // shifts the exact point of the kill.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> finishedSaves(0, 3);
    std::uniform_int_distribution<int> delayMicros(0, 5000);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        Preferences::Reset();
        // Generation 0 is saved before the fork, so a complete file exists even if the child dies
        // before its first save ends. Its payload of 'a' fits the formula used for later
        // generations, as 0 % 26 is 0.
        Preferences::SetString("generation", "0");
        Preferences::SetString("payload", std::string(PayloadSize, 'a'));
        Preferences::Save();

        // The child sends one byte through this pipe after a finished save, which is how the
        // parent knows the least generation to expect.
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            // Nothing may escape from the child into its copy of the test runner, which would
            // carry on with the remaining tests. It leaves by _exit, which also skips the exit
            // handlers inherited from the parent.
            try {
                for (int generation = 1; generation < 1000000; ++generation) {
                    Preferences::SetString("generation", std::to_string(generation));
                    Preferences::SetString("payload", std::string(PayloadSize, static_cast<char>('a' + generation % 26)));
                    Preferences::Save();
                    char done = 1;
                    // Sent after Save has returned, so the n-th byte means generation n is
                    // complete. Three reports are enough because the parent waits for at most
                    // three.
                    if (generation <= 3 && ::write(progress[1], &done, 1) != 1) ::_exit(4);
                }
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(progress[1]);
        const int waitFor = finishedSaves(random);
        for (int i = 0; i < waitFor; ++i) {
            char done = 0;
            // The parent has closed its own write end, so if the child dies early the read returns
            // 0 and the test fails instead of hanging.
            ASSERT_EQ(::read(progress[0], &done, 1), 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        // An exit code here means the child failed by itself: 3 for an exception, 4 for a failed
        // write to the pipe.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        PreferencesFile::Values values;
        std::string error;
        // Parsed directly, because Preferences would turn a torn file into empty values with a
        // warning and blur the reason.
        ASSERT_TRUE(PreferencesFile::Parse(ReadFile(File()), values, error)) << error;
        ASSERT_EQ(values.size(), 2u);
        int generation = std::stoi(values["generation"]);
        // After waiting for two reports the file must hold generation 2 or later; an older one
        // would mean a finished save was lost.
        EXPECT_GE(generation, waitFor);
        // The letter must belong to the stored generation, for example 'b' for 27 since 27 % 26 is
        // 1. A file mixed from two saves would fail here or on the length.
        EXPECT_EQ(values["payload"], std::string(PayloadSize, static_cast<char>('a' + generation % 26)));
    }
}

}  // namespace
