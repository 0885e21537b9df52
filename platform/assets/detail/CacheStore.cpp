#include "platform/assets/detail/CacheStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/assets/Sha256.h"
#include "platform/engine/FileDescriptor.h"
#include "platform/engine/Files.h"
#include "platform/text/Hex.h"

namespace Assets::detail {

namespace fs = std::filesystem;

void CacheStore::CreateFolders() const {
    for (const auto& dir : {FilesDir(), root_ + "/manifests"}) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) throw std::runtime_error(dir + ": cannot create the cache folder: " + ec.message());
    }
}

bool CacheStore::ParseKey(std::string_view name, std::string_view* sha256, uint64_t* size) {
    if (name.size() < 66 || name[64] != '_' || !Text::IsLowerHex(name.substr(0, 64), 64)) return false;
    auto digits = name.substr(65);
    if (digits.empty() || digits.size() > 15 || (digits.size() > 1 && digits[0] == '0')) return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (sha256) *sha256 = name.substr(0, 64);
    if (size) *size = value;
    return true;
}

namespace {

// An open folder listing, closed on every path out.
struct DirClose {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Folder = std::unique_ptr<DIR, DirClose>;

// True when the committed file `name` (in the folder `dirFd`) passes the check of `level`.
bool EntryIsGood(int dirFd, const std::string& dir, const std::string& name, FileVerifyLevel level) {
    std::string_view sha;
    uint64_t size = 0;
    CacheStore::ParseKey(name, &sha, &size);
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != size)
        return false;
    if (level != FileVerifyLevel::High) return true;
    try {
        return Sha256::OfFile(dir + "/" + name) == sha;
    } catch (const std::exception&) {
        return false;
    }
}

// Runs `work` on up to `threads` threads, the calling one included, and joins them before it
// returns or throws. A thread the system refuses is simply not there: the others share the work.
template <class Work>
void RunOnThreads(size_t threads, const Work& work) {
    std::vector<std::jthread> pool;  // joined on destruction, also while an exception unwinds
    pool.reserve(threads - 1);       // so emplace_back never reallocates
    for (size_t t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
}

// True when the partial file `name` in the folder `dirFd` can still be resumed: it is named after
// a cache key, is a regular file no larger than that content, and was touched in the last two
// weeks (else its version is long gone).
bool IsResumablePart(int dirFd, std::string_view name, time_t now) {
    uint64_t size = 0;
    if (!CacheStore::IsPartName(name) ||
        !CacheStore::ParseKey(name.substr(0, name.size() - CacheStore::PartSuffix.size()), nullptr, &size))
        return false;
    struct stat st {};
    return ::fstatat(dirFd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_size) <= size && now - st.st_mtime < CacheStore::PartMaxAgeSeconds;
}

// The earlier layout kept partial files in "<root>/temp": those that can be resumed move beside
// their final names (unless one is there already), everything else there goes, then the folder.
// Each step is a rename or an unlink, so a kill halfway leaves work for the next scan only.
void MoveLegacyPartials(const std::string& legacyDir, int filesDirFd, time_t now) {
    {
        Folder handle(::opendir(legacyDir.c_str()));
        if (!handle) return;
        const int dirFd = ::dirfd(handle.get());
        while (dirent* entry = ::readdir(handle.get())) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            struct stat existing {};
            const bool moved = IsResumablePart(dirFd, name, now) &&
                               ::fstatat(filesDirFd, entry->d_name, &existing, AT_SYMLINK_NOFOLLOW) != 0 &&
                               ::renameat(dirFd, entry->d_name, filesDirFd, entry->d_name) == 0;
            if (!moved) ::unlinkat(dirFd, entry->d_name, 0);
        }
    }
    ::rmdir(legacyDir.c_str());
}

}  // namespace

std::unordered_set<std::string> CacheStore::CleanPartials() const {
    std::unordered_set<std::string> kept;
    Folder handle(::opendir(FilesDir().c_str()));
    if (!handle) return kept;
    const int dirFd = ::dirfd(handle.get());
    const time_t now = ::time(nullptr);
    MoveLegacyPartials(root_ + "/temp", dirFd, now);
    while (dirent* entry = ::readdir(handle.get())) {
        const std::string_view name(entry->d_name);
        if (!IsPartName(name)) continue;
        if (IsResumablePart(dirFd, name, now)) kept.emplace(name.substr(0, name.size() - PartSuffix.size()));
        else ::unlinkat(dirFd, entry->d_name, 0);
    }
    return kept;
}

ScanResult CacheStore::Scan(FileVerifyLevel level, int maxConcurrency, const std::atomic<bool>& cancel) const {
    ScanResult result;
    result.partialKeys = CleanPartials();
    const std::string dir = FilesDir();
    Folder handle(::opendir(dir.c_str()));
    if (!handle) {
        if (errno == ENOENT) return result;
        throw std::runtime_error(dir + ": cannot read the cache folder: " + Engine::Files::ErrnoText(errno));
    }
    const int dirFd = ::dirfd(handle.get());
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(handle.get())) {
        std::string_view name(entry->d_name);
        if (name == "." || name == ".." || IsPartName(name)) continue;  // partial files: CleanPartials
        if (!ParseKey(name, nullptr, nullptr)) {
            ::unlinkat(dirFd, entry->d_name, 0);  // not ours: a stray file in the cache folder
            ++result.removed;
            continue;
        }
        names.emplace_back(name);
    }

    // One check per entry: the size its name records (one stat), and at the highest level the
    // hash too. Up to maxConcurrency at once; the lowest level gives each thread at least a
    // few thousand entries, since a stat costs about as much as handing it to a thread.
    std::vector<signed char> good(names.size(), -1);  // -1: not checked (cancelled)
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; !cancel.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < names.size();)
            good[i] = EntryIsGood(dirFd, dir, names[i], level) ? 1 : 0;
    };
    const size_t perThread = level == FileVerifyLevel::High ? 1 : 4000;
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::clamp<size_t>(std::min({static_cast<size_t>(std::max(1, maxConcurrency)), hardware,
                                                        names.size() / perThread}),
                                              1, 1024);
    RunOnThreads(threads, work);

    for (size_t i = 0; i < names.size(); ++i) {
        if (good[i] < 0) continue;  // not checked: left out of the index, kept on disk
        if (good[i] == 1) {
            result.keys.insert(std::move(names[i]));
        } else {
            ::unlinkat(dirFd, names[i].c_str(), 0);
            ++result.removed;
        }
    }
    result.verified = static_cast<int64_t>(result.keys.size());
    return result;
}

PruneResult CacheStore::Prune(const std::unordered_set<std::string>& keep, const std::string& keepVersion,
                              const std::atomic<bool>& cancel) {
    PruneResult result;
    auto stopped = [&cancel] { return cancel.load(std::memory_order_relaxed); };
    if (Folder files{::opendir(FilesDir().c_str())}) {
        const int dirFd = ::dirfd(files.get());
        while (dirent* entry = ::readdir(files.get())) {
            if (stopped()) return result;
            const std::string name(entry->d_name);
            if (IsPartName(name)) {
                const std::string key = name.substr(0, name.size() - PartSuffix.size());
                if (keep.count(key) && !Has(key)) continue;  // still to download: kept for resuming
                // A part file a downloader holds locked is in flight: left to it.
                const Engine::FileDescriptor part(
                    ::openat(dirFd, entry->d_name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
                if (part && ::flock(part.get(), LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirFd, entry->d_name, 0) == 0)
                    ++result.parts;
                continue;
            }
            if (!ParseKey(name, nullptr, nullptr) || keep.count(name)) continue;
            Remove(name);  // out of the index first: nothing hands it out while it goes
            if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++result.files;
        }
    }
    std::error_code ec;
    for (const auto& version : fs::directory_iterator(root_ + "/manifests", ec)) {
        if (stopped()) return result;
        if (version.path().filename() == keepVersion) continue;
        std::error_code removeError;
        if (fs::remove_all(version.path(), removeError) > 0 && !removeError) ++result.manifests;
    }
    return result;
}

bool CacheStore::Has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return keys_.count(key) != 0;
}

void CacheStore::Add(const std::string& key) {
    std::lock_guard lock(mutex_);
    keys_.insert(key);
}

void CacheStore::Remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    keys_.erase(key);
}

void CacheStore::Replace(ScanResult&& scan) {
    std::lock_guard lock(mutex_);
    keys_ = std::move(scan.keys);
    partialKeys_ = std::move(scan.partialKeys);
}

bool CacheStore::HadPartial(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return partialKeys_.count(key) != 0;
}

std::unordered_map<std::string, std::string> CacheStore::KeysOfContents(
    const std::unordered_set<std::string>& sha256s) const {
    std::unordered_map<std::string, std::string> found;
    if (sha256s.empty()) return found;
    std::lock_guard lock(mutex_);
    for (const auto& key : keys_)
        if (key.size() > 64 && sha256s.count(key.substr(0, 64))) found.emplace(key.substr(0, 64), key);
    return found;
}

}  // namespace Assets::detail
