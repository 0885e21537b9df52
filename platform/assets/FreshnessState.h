#pragma once
// FreshnessState: what a device last accepted for one package, kept in the data folder as
// "<PersistentData>/Packages/<package>.freshness.json" (beside the cache folder, not in it, so a
// cleared cache does not reset it): the sequence, version and signer of the newest version record
// whose manifest verified, and the key rotations followed so far. The next version request refuses
// a lower sequence (and the same sequence for another version), and trusts keys as the stored
// rotations left them even when the CDN later serves an older rotation file.
//
//   {"format": 1, "package": "GameRes", "sequence": 7, "version": "v2", "signer": "<key id>",
//    "rotations": [ ...steps as in the rotation file... ]}
//
// Written only by the package manager, atomically and flushed (Engine::Files), so a kill or power
// cut leaves the old state or the new one. Read accepts any bytes; a file that does not parse
// throws TrustError naming it, and the version request then fails rather than forget what it
// accepted (clearing the app's data resets it).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/RotationChain.h"

namespace Assets {

struct FreshnessState {
    static constexpr int FormatVersion = 1;
    static constexpr uint64_t MaxFileBytes = 64 * 1024;

    std::string package;
    uint64_t sequence = 0;
    std::string version;
    std::string signer;
    RotationChain chain;

    static FreshnessState Parse(std::string_view bytes, std::string_view source);
    std::string ToJson() const;

    // "<dataFolder>/Packages/<package>.freshness.json".
    static std::string PathIn(std::string_view dataFolder, std::string_view packageName);
    // The state at `path`; nullopt when there is none yet. Throws TrustError naming the file when
    // it cannot be read or does not parse, or holds another package's state.
    static std::optional<FreshnessState> Read(const std::string& path, std::string_view packageName);
    // Replaces the file atomically, flushed to storage. Throws Engine::FileError naming it.
    void Write(const std::string& path) const;
};

}  // namespace Assets
