/*
 * Warms the list's variant collections in list order, dropping the counts each returns.
 */
#include "platform/assets/ShaderPreloadAsset.h"

namespace Assets {

void ShaderPreloadAsset::WarmUp() const {
    for (const auto& collection : variantCollections_)
        if (collection) collection->WarmUp();
}

}  // namespace Assets
