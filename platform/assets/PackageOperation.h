#pragma once
// PackageOperation: the base of every asynchronous operation of a resource package (initialise,
// version request, manifest load, download). Routines await it like any engine operation:
//
//   auto op = package->RequestPackageVersionAsync(true, 60);
//   co_await op;
//   if (op->Status() != Assets::OperationStatus::Succeeded) Log::Error(op->Error());
//
// Status and error text change only on the main thread, in the same step that completes the
// operation, so a routine never sees a half-finished result. The transfer or scan behind an
// operation runs on threads of its own and never waits for frames.

#include <string>

#include "platform/engine/AsyncOperation.h"

namespace Assets {

namespace detail {
struct OperationAccess;
}

enum class OperationStatus {
    None,        // created, not started (a downloader before BeginDownload)
    Processing,  // running
    Succeeded,
    Failed,      // Error() says why, naming the file or address
};

// "None", "Processing", "Succeeded" or "Failed".
const char* StatusName(OperationStatus status);

class PackageOperation : public Engine::AsyncOperation {
public:
    OperationStatus Status() const { return status_; }
    // Empty unless Status() is Failed.
    const std::string& Error() const { return error_; }

protected:
    // Main thread only. Succeed and Fail complete the operation (routines waiting on it resume in
    // step 4 of the frame); a second call is ignored, so a late worker result after a
    // cancellation cannot overwrite the first outcome.
    void SetProcessing();
    void Succeed();
    void Fail(std::string error);

private:
    friend struct detail::OperationAccess;
    OperationStatus status_ = OperationStatus::None;
    std::string error_;
};

}  // namespace Assets
