/*
 * Builds the one shared instance on the first call.
 */
#include "sdk/SDK.h"

namespace SDKModule {

SDK& SDK::Instance() {
    static SDK instance;
    return instance;
}

}  // namespace SDKModule
