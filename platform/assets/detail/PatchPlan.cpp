/*
 * Works out which needed files can be rebuilt from content already on the device. A first pass
 * collects the hashes that the listed patches start from and maps each one that is held to a path,
 * key and size; a second pass checks every entry's patches against that map. The result runs
 * parallel to `needed`, and an empty slot simply means no patch qualified, so nothing held gives
 * an all-empty plan.
 */
#include "platform/assets/detail/PatchPlan.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/assets/PatchFormat.h"

namespace Assets::detail {
namespace {

struct OldCopy {
    std::string path;
    std::string key;  // "" for the built-in copy
    uint64_t size = 0;
};

// The old contents the patches of `needed` start from that the device holds, by SHA-256: the
// cache's copy first, else the built-in one.
std::unordered_map<std::string, OldCopy> HeldOldContents(const std::vector<ManifestEntry>& needed,
                                                         const BuiltinPackage& builtin, const CacheStore* cache) {
    std::unordered_set<std::string> wanted;
    for (const auto& entry : needed)
        for (const auto& patch : entry.patches) wanted.insert(patch.from);
    std::unordered_map<std::string, OldCopy> held;
    if (wanted.empty()) return held;
    if (cache) {
        for (auto& [sha256, key] : cache->KeysOfContents(wanted)) {
            uint64_t size = 0;
            // The old size comes from the cache key itself; a key that does not parse is skipped,
            // which leaves its hash to the built-in copy below.
            if (CacheStore::ParseKey(key, nullptr, &size)) held[sha256] = {cache->FilePath(key), key, size};
        }
    }
    if (!builtin.manifest) return held;
    for (const auto& sha256 : wanted) {
        if (held.count(sha256)) continue;
        const auto entry = builtin.manifest->FindContent(sha256);
        if (!entry) continue;
        if (auto path = builtin.PathOf(*entry)) held.emplace(sha256, OldCopy{std::move(*path), "", entry->size});
    }
    return held;
}

}  // namespace

std::vector<std::optional<PatchSource>> PlanPatches(const std::vector<ManifestEntry>& needed,
                                                    const BuiltinPackage& builtin, const CacheStore* cache) {
    std::vector<std::optional<PatchSource>> plan(needed.size());
    const auto held = HeldOldContents(needed, builtin, cache);
    if (held.empty()) return plan;
    for (size_t i = 0; i < needed.size(); ++i) {
        const ManifestEntry& entry = needed[i];
        for (const auto& patch : entry.patches) {
            const auto old = held.find(patch.from);
            // A WindowLog of 0 is what makes PatchDecoder refuse the two sizes at once, so such a
            // patch would be fetched in vain.
            if (old == held.end() || patch.size >= entry.size ||
                PatchFormat::WindowLog(old->second.size, entry.size) == 0)
                continue;
            // Strictly smaller, so the first listed wins a tie: of sizes 900, 400 and 400 the
            // second is taken.
            if (!plan[i] || patch.size < plan[i]->patch.size)
                plan[i] = PatchSource{patch, old->second.path, old->second.key, {}};
        }
    }
    return plan;
}

}  // namespace Assets::detail
