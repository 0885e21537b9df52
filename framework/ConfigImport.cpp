/*
 * Passes import requests to replaceable handlers and counts those still in flight. Both kinds of
 * request take the same path: check the arguments, copy the installed handler, raise the count,
 * then call the handler with a wrapped `done`. The wrapper and the catch block share one
 * Completion, which decides which of them ends the request.
 */
#include "framework/ConfigImport.h"

#include <memory>

#include "platform/engine/Errors.h"
#include "platform/text/WhiteSpace.h"

namespace Core {
namespace {

int32_t importingNum = 0;

// One request's completion: the first finish (a done call or the handler's failure) lowers the
// count; every later one is ignored. Shared, because the handler may keep `done` past its return.
struct Completion {
    bool finished = false;

    bool Finish() noexcept {
        if (finished) return false;
        finished = true;
        --importingNum;
        return true;
    }
};

}  // namespace

// The slot is a function-local static returned by reference, so assigning to the result installs a
// handler.
ConfigImport::ConfigHandler& ConfigImport::ImportConfigHandler() {
    static ConfigHandler handler;
    return handler;
}

ConfigImport::DirectTextHandler& ConfigImport::ImportDirectTextHandler() {
    static DirectTextHandler handler;
    return handler;
}

int32_t ConfigImport::ImportingNum() noexcept { return importingNum; }

void ConfigImport::ImportConfig(const RowType* type, std::string_view resourcePath, CallBack<> completed) {
    if (Text::IsBlank(resourcePath))
        throw Engine::ArgumentError("A configuration resource path is required.", "resourcePath");
    // A copy: the handler may replace the slot while it runs.
    const ConfigHandler handler = ImportConfigHandler();
    if (!handler) throw Engine::InvalidOperationError("No configuration import handler has been registered.");
    auto completion = std::make_shared<Completion>();
    // Counted after the checks, so a rejected request leaves the number alone, and before the
    // handler runs, because a handler that calls `done` at once would otherwise take the count
    // from 0 to -1.
    ++importingNum;
    CallBack<> done = [completion, completed = std::move(completed)] {
        // Finish() comes first, so with a single request in flight `completed` already reads
        // ImportingNum() as 0.
        if (completion->Finish() && completed) completed();
    };
    try {
        handler(type, std::string(resourcePath), std::move(done));
    } catch (...) {
        completion->Finish();
        throw;
    }
}

void ConfigImport::ImportDirectText(std::string_view resourcePath, TextResourcePtr asset,
                                    CallBack<const Object&> completed) {
    if (Text::IsBlank(resourcePath)) throw Engine::ArgumentError("A text resource path is required.", "resourcePath");
    if (!asset)
        throw Engine::ArgumentNullError("asset", "The imported text asset is missing: " + std::string(resourcePath));
    const DirectTextHandler handler = ImportDirectTextHandler();
    if (!handler) throw Engine::InvalidOperationError("No direct-text import handler has been registered.");
    auto completion = std::make_shared<Completion>();
    ++importingNum;
    CallBack<const Object&> done = [completion, completed = std::move(completed)](const Object& result) {
        if (completion->Finish() && completed) completed(result);
    };
    try {
        handler(std::string(resourcePath), std::move(asset), std::move(done));
    } catch (...) {
        // If `done` ran before the throw, Finish() returns false here and the count is not lowered
        // twice.
        completion->Finish();
        throw;
    }
}

}  // namespace Core
