/*
 * Moves an operation to one final outcome: the status, and on failure the error text, are set
 * before Complete() is called, and the IsDone() checks turn later transitions into no-ops.
 */
#include "platform/assets/PackageOperation.h"

namespace Assets {

const char* StatusName(OperationStatus status) {
    switch (status) {
    case OperationStatus::None: return "None";
    case OperationStatus::Processing: return "Processing";
    case OperationStatus::Succeeded: return "Succeeded";
    case OperationStatus::Failed: return "Failed";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "None";
}

void PackageOperation::SetProcessing() {
    if (!IsDone()) status_ = OperationStatus::Processing;
}

void PackageOperation::Succeed() {
    if (IsDone()) return;
    status_ = OperationStatus::Succeeded;
    Complete();
}

void PackageOperation::Fail(std::string error) {
    if (IsDone()) return;
    status_ = OperationStatus::Failed;
    error_ = std::move(error);
    Complete();
}

}  // namespace Assets
