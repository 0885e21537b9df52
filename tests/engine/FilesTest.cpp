// Files: atomic replacement at both durability levels, creation that never replaces, failures
// that name the file and leave the old content, concurrent writers, bounded whole-file reads, whole-buffer writes, the thread-safe
// errno text, and read-only mappings of whole files.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Files.h"
#include "platform/engine/MappedFile.h"
#include "tests/engine/web/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::FileDurability;
using Engine::FileError;
using Engine::Files;

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the bytes are visible to the next
// call. Parent folders must already exist.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Lists files and folders alike, one level deep, so a leftover temporary would show up. Sorted
// because directory iteration has no defined order.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FilesTest, WriteAtomicCreatesOrReplacesAndLeavesNoTemporary) {
    struct Case {
        const char* label;
        FileDurability durability;
        bool existing;
    };
    for (const Case& c : {Case{"flushed, new", FileDurability::Flushed, false},
                          Case{"flushed, replacing", FileDurability::Flushed, true},
                          Case{"unflushed, new", FileDurability::Unflushed, false},
                          Case{"unflushed, replacing", FileDurability::Unflushed, true}}) {
        SCOPED_TRACE(c.label);
        WebTest::TempFolder folder;
        const fs::path target = folder.Path() / "a" / "b" / "file.json";  // missing folders are made
        // Only the replacing cases prepare the folders; in the others `a/b` is left for
        // WriteAtomic to make.
        if (c.existing) {
            fs::create_directories(target.parent_path());
            // The old content is longer than the new one (100000 bytes against 70011), so
            // overwriting in place without truncating would leave a tail of 'o' and fail the
            // comparison.
            Write(target, std::string(100000, 'o'));
        }
        // The explicit length 11 keeps the NUL and what follows it; without it the literal would
        // end after "new".
        const std::string bytes = std::string("new\0content", 11) + std::string(70000, 'n');
        Files::WriteAtomic(target.string(), bytes, c.durability);
        EXPECT_EQ(Read(target), bytes);
        EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{"file.json"});
    }
}

// Of writers that create one name at once, exactly one succeeds; the others fail with "already
// exists" and the winner's whole content stays, as does a file that was there before.
TEST(FilesTest, CreateAtomicNeverReplacesAFile) {
    WebTest::TempFolder folder;
    const std::string target = folder / "gameres.key";
    constexpr int Writers = 8;
    std::vector<std::thread> threads;
    // One int per thread: each writer touches only its own element, so no lock is needed. A
    // vector<bool> would pack the flags into shared words and race.
    std::vector<int> created(Writers, 0);
    std::vector<std::string> refusals(Writers);
    for (int t = 0; t < Writers; ++t)
        threads.emplace_back([&, t] {
            try {
                // Every writer has its own letter, 'a' for 0 up to 'h' for 7, so the content tells
                // who won.
                Files::CreateAtomic(target, std::string(64 * 1024, static_cast<char>('a' + t)), FileDurability::Unflushed, 0600);
                created[t] = 1;
            } catch (const FileError& e) {
                refusals[t] = e.what();
            }
        });
    for (auto& thread : threads) thread.join();
    // Must stop the test on failure: without a winner the index computed next would lie past the
    // end.
    ASSERT_EQ(std::count(created.begin(), created.end(), 1), 1);
    const int winner = static_cast<int>(std::find(created.begin(), created.end(), 1) - created.begin());
    EXPECT_EQ(Read(target), std::string(64 * 1024, static_cast<char>('a' + winner)));
    for (int t = 0; t < Writers; ++t) {
        if (t == winner) continue;
        EXPECT_EQ(refusals[t], target + ": already exists");
    }
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"gameres.key"}) << "no temporary left behind";
    // The mode 0600 passed to CreateAtomic has to reach the final file, whichever thread created
    // it.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::group_read, fs::perms::none);
}

// With umask 022 the mode 0666 becomes 0644, while 0600 has no bits to lose. The umask belongs to
// the whole process, so it is fixed for the two writes and then put back.
TEST(FilesTest, NewFileGetsTheAskedModeLessTheUmask) {
    WebTest::TempFolder folder;
    const mode_t umask = ::umask(022);
    Files::WriteAtomic(folder / "private.key", "secret", FileDurability::Flushed, 0600);
    Files::WriteAtomic(folder / "public.pub", "public", FileDurability::Flushed, 0666);
    ::umask(umask);
    EXPECT_EQ(fs::status(folder / "private.key").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder / "public.pub").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// The two targets fail at different points: one has a valid parent but cannot be replaced, the
// other cannot even get its parent folder.
TEST(FilesTest, AFailedWriteNamesTheFileAndLeavesTheOldContent) {
    WebTest::TempFolder folder;
    // A folder in the target's place cannot be replaced by a file.
    const fs::path inTheWay = folder.Path() / "inTheWay";
    // The inner folder makes `inTheWay` non-empty, and its survival shows that the failed write
    // removed nothing.
    fs::create_directories(inTheWay / "kept");
    // A regular file where a parent folder should be.
    Write(folder / "plain", "x");
    const fs::path underAFile = folder.Path() / "plain" / "sub" / "file";
    for (const fs::path& target : {inTheWay, underAFile}) {
        SCOPED_TRACE(target.string());
        try {
            Files::WriteAtomic(target.string(), "bytes");
            FAIL() << "WriteAtomic must raise";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), target.string());
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the path.
            EXPECT_EQ(std::string(e.what()).rfind(target.string() + ": ", 0), 0u) << e.what();
            EXPECT_FALSE(e.Reason().empty());
        }
    }
    EXPECT_TRUE(fs::is_directory(inTheWay / "kept"));
    EXPECT_EQ(Read(folder / "plain"), "x");
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"inTheWay", "plain"})) << "no temporary left behind";
}

// Eight threads replace the same file 20 times each, 160 writes in all. Which one ends up last is
// open; the test asks only that the result comes from a single write.
TEST(FilesTest, ConcurrentWritersOfOneFileLeaveOneWholeContent) {
    WebTest::TempFolder folder;
    const std::string target = folder / "shared.bin";
    constexpr int Writers = 8;
    constexpr size_t Size = 64 * 1024;
    std::vector<std::thread> threads;
    for (int t = 0; t < Writers; ++t)
        threads.emplace_back([&target, t] {
            for (int i = 0; i < 20; ++i) Files::WriteAtomic(target, std::string(Size, static_cast<char>('a' + t)));
        });
    for (auto& thread : threads) thread.join();
    const std::string content = Read(target);
    // The size is asserted first because the next check reads `content[0]`.
    ASSERT_EQ(content.size(), Size);
    // Each writer uses one letter throughout, so the first byte must fill all 65536 positions; a
    // lower count means two writes were mixed.
    EXPECT_EQ(std::count(content.begin(), content.end(), content[0]), static_cast<long>(Size)) << "a mix of writers";
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"shared.bin"});
}

// Absence gives nullopt and an empty file gives an empty string, so a caller can tell them apart;
// anything present but unreadable as a whole raises FileError.
TEST(FilesTest, ReadIfExistsTellsAbsentFromEmptyAndRefusesWhatItCannotRead) {
    WebTest::TempFolder folder;
    Write(folder / "empty", "");
    Write(folder / "ten", "0123456789");
    fs::create_directories(folder.Path() / "folder");
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(Files::ReadIfExists(folder / "absent"), std::nullopt);
    // The parent here is a regular file, so the path cannot exist; that counts as absent, not as
    // an error.
    EXPECT_EQ(Files::ReadIfExists(folder / "ten/below-a-file"), std::nullopt);
    EXPECT_EQ(Files::ReadIfExists(folder / "empty"), std::optional<std::string>(""));
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused below with 9.
    EXPECT_EQ(Files::ReadIfExists(folder / "ten", 10), std::optional<std::string>("0123456789"));

    struct Refused {
        const char* name;
        uint64_t maxBytes;
        const char* reason;
    };
    for (const Refused& r : {Refused{"ten", 9, "file too large"}, Refused{"folder", UINT64_MAX, "not a regular file"},
                             Refused{"fifo", UINT64_MAX, "not a regular file"}}) {
        SCOPED_TRACE(r.name);
        try {
            Files::ReadIfExists(folder / r.name, r.maxBytes);
            FAIL() << "ReadIfExists must raise";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), folder / r.name);
            EXPECT_NE(e.Reason().find(r.reason), std::string::npos) << e.what();
        }
    }
}

// POSIX lets std::strerror share one buffer between threads (for unknown codes above all); the
// text must come out whole on every thread, and under TSan without a race.
TEST(FilesTest, ErrnoTextGivesTheSystemTextOnEveryThread) {
    EXPECT_EQ(Files::ErrnoText(ENOENT), "No such file or directory");
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &wrong] {
            // Each thread asks for its own unknown code, so text overwritten by another thread
            // would carry the wrong number and be counted.
            const int code = 100000 + t;
            const std::string expected = "Unknown error " + std::to_string(code);
            for (int i = 0; i < 2000; ++i)
                if (Files::ErrnoText(code) != expected) ++wrong[t];
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace

// WriteAll reports failure through its return value, 0 or an errno code, and does not throw as the
// atomic writers do.
TEST(FilesTest, WriteAllWritesEveryByteOrReturnsTheError) {
    WebTest::TempFolder folder;
    const fs::path path = folder.Path() / "out.bin";
    // Three bytes with a NUL in the middle, then 3 MiB (3 << 20 = 3145728 bytes), so both binary
    // content and a long buffer are covered.
    const std::string bytes = std::string("a\0b", 3) + std::string(3 << 20, 'w');  // more than one write may take
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Files::WriteAll(fd, bytes), 0);
        ::close(fd);
    }
    EXPECT_EQ(Read(path), bytes);
    const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The descriptor is open but not for writing, which makes write fail with EBADF.
    EXPECT_EQ(Files::WriteAll(readOnly, "x"), EBADF);
    ::close(readOnly);
}

// Covers content, move, the empty file and refusals; every refusal is a FileError that carries the
// path.
TEST(MappedFileTest, MapsTheWholeFileOrNamesItInTheError) {
    WebTest::TempFolder folder;
    const fs::path file = folder.Path() / "data.bin", empty = folder.Path() / "empty.bin";
    const std::string bytes = std::string("\0mapped\n", 8) + std::string(100000, 'm');
    Write(file, bytes);
    Write(empty, "");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    {
        Engine::MappedFile mapped(file.string());
        EXPECT_EQ(mapped.Size(), bytes.size());
        EXPECT_TRUE(mapped.Bytes() == bytes);
        // The moved-from object must report size 0: the mapping has one owner, and two would both
        // try to unmap it.
        Engine::MappedFile moved = std::move(mapped);
        EXPECT_TRUE(moved.Bytes() == bytes) << "the mapping moves with the object";
        EXPECT_EQ(mapped.Size(), 0u);
    }
    // mmap rejects a length of zero, so an empty file is a case of its own and has to give empty
    // bytes rather than an error.
    EXPECT_TRUE(Engine::MappedFile(empty.string()).Bytes().empty());

    // UINT64_MAX rules out the size as a reason in the first three cases. The last one allows
    // 100007 bytes for a file of 100008, so a single byte too many is refused.
    struct Case {
        const char* label;
        fs::path path;
        uint64_t maxBytes;
        const char* reason;
    } cases[] = {
        {"missing", folder.Path() / "absent.bin", UINT64_MAX, "cannot open"},
        {"a folder", folder.Path(), UINT64_MAX, "not a regular file"},
        {"a FIFO with no writer (must not wait for one)", folder / "fifo", UINT64_MAX, "not a regular file"},
        {"over the limit", file, bytes.size() - 1, "more than the limit"},
    };
    for (const auto& c : cases) {
        try {
            Engine::MappedFile mapped(c.path.string(), c.maxBytes);
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL
            // would leave the test here.
            ADD_FAILURE() << c.label << ": mapped";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), c.path.string()) << c.label;
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.label << ": " << e.what();
        }
    }
}
