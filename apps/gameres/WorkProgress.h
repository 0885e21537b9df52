#pragma once
// WorkProgress: how the tool's long operations (build, verify, publish, prune) say how far they
// are. The operation calls it after each item of a step with `done` of `total` items of the step
// named `step` ("packaging files"); each step of one run has its own name.
//
//   options.workProgress = [](std::string_view step, int64_t done, int64_t total) { ... };
//
// It may be called from several threads at once (publish's uploads), so `done` can arrive out of
// order; it must be quick. An empty function is never called. The command line shows it through
// detail/Progress; the library prints nothing by itself.

#include <cstdint>
#include <functional>
#include <string_view>

namespace GameRes {

using WorkProgress = std::function<void(std::string_view step, int64_t done, int64_t total)>;

}  // namespace GameRes
