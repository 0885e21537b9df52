#pragma once
// HomologousImageMode: how supplementary metadata is matched against the host's ahead-of-time
// modules.

namespace HotRuntime {

enum class HomologousImageMode {
    // The metadata must belong to a module the host has registered types for.
    Consistent,
    // The metadata may describe more than the host holds (a superset); any module is accepted.
    SuperSet,
};

}  // namespace HotRuntime
