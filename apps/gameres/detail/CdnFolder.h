#pragma once
// What `gameres publish` and `gameres prune` read from a local CDN folder: the files at its root
// (the version records and whatever else the team keeps there) and its version folders.
// Internal to apps/gameres.

#include <string>
#include <vector>

namespace GameRes::detail {

struct RootRecord {
    std::string name;
    std::string bytes;
};

// Every regular file at the root of `cdnDir`, in the order they are to be uploaded: sorted by
// name, with `versionFileName` (the one record every client reads) last. Dot files and the
// temporary files of an interrupted atomic write ("<name>.tmp.<...>") are left out. Throws
// std::runtime_error for a root file whose name is not a plain name (letters, digits, ".", "_",
// "-"), since it would become an address, and for one that holds a PEM private key.
std::vector<RootRecord> ReadRootRecords(const std::string& cdnDir, const std::string& versionFileName);

// The version folders of `cdnDir` that hold `manifestFileName`, newest manifest first (ties:
// the later name first), so that "the N most recent" has a meaning without the origin listing anything.
std::vector<std::string> LocalVersions(const std::string& cdnDir, const std::string& manifestFileName);

// True when `name` is 1 to 255 characters from letters, digits, ".", "_" and "-", and neither
// "." nor "..": safe as a path segment of an address and of a local path.
bool IsPlainName(const std::string& name);

}  // namespace GameRes::detail
