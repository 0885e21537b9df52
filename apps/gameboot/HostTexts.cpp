/*
 * Builds the package line from whichever of version and CDN root is known; an empty root reads as
 * offline.
 */
#include "apps/gameboot/HostTexts.h"

namespace GameBoot {

std::string PackageLine(const HostStatus& status) {
    if (status.packageVersion.empty() && status.cdnRoot.empty()) return "";
    std::string line = "资源版本 " + (status.packageVersion.empty() ? std::string("（未知）") : status.packageVersion);
    line += status.cdnRoot.empty() ? " · 离线" : " · CDN " + status.cdnRoot;
    return line;
}

}  // namespace GameBoot
