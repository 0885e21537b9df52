#pragma once
// Small pieces `gameres publish` and `gameres prune` share: running one job per item on a few
// threads (each with its own connection to the origin), and judging the origin's answer to a
// write. Internal to apps/gameres.

#include <cstddef>
#include <functional>
#include <string>

#include "apps/gameres/OriginClient.h"

namespace GameRes::detail {

// Calls `job(client, i)` for every i below `count`, on `jobs` threads (the calling one among
// them), each thread with its own OriginClient. The first exception stops the others from
// taking new items; once every thread has ended it is raised again (as std::runtime_error with
// its message).
void ForEachOnOrigin(size_t count, int jobs, const PublishTarget& target, const OriginSettings& settings,
                     const std::function<void(OriginClient&, size_t)>& job);

// Throws std::runtime_error naming `url` unless the write was accepted (200, 201 or 204),
// explaining the usual refusals (missing or wrong password, a machine the origin does not take
// writes from, an address that takes no uploads, a file too large).
void RequireWritten(const OriginResponse& response, const std::string& url);

// `path` with the query the clients add to their version requests ("?t=" and the milliseconds
// since 1970), so that no cache on the way answers it.
std::string PastCaches(const std::string& path);

}  // namespace GameRes::detail
