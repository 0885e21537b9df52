#include "platform/hotrt/LoadImageErrorCode.h"

#include <string>

namespace HotRuntime {

std::string_view ToString(LoadImageErrorCode code) {
    switch (code) {
        case LoadImageErrorCode::OK: return "OK";
        case LoadImageErrorCode::BadImageFormat: return "BadImageFormat";
        case LoadImageErrorCode::UnsupportedVersion: return "UnsupportedVersion";
        case LoadImageErrorCode::ChecksumMismatch: return "ChecksumMismatch";
        case LoadImageErrorCode::InvalidModuleName: return "InvalidModuleName";
        case LoadImageErrorCode::AotAssemblyNotFound: return "AotAssemblyNotFound";
    }
    // A value cast from outside the enumeration; the text lives as long as the thread.
    thread_local std::string unknown;
    unknown = "Unknown(" + std::to_string(static_cast<int>(code)) + ")";
    return unknown;
}

}  // namespace HotRuntime
