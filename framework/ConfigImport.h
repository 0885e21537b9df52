#pragma once
// ConfigImport: the gateway through which game code asks for a table or a text resource to be
// imported by handlers that the hot-update code installs.
//
//   Core::ConfigImport::ImportConfigHandler() = [](const Core::RowType* type, const std::string& path,
//                                                  Core::CallBack<> done) { ...; done(); };
//   Core::ConfigImport::ImportConfig<ItemConfig>("config/.../ItemConfig", [] { ready(); });
//
// The gateway checks the request, counts it in ImportingNum() while it is in flight, and makes
// sure the caller's callback runs at most once and the count goes down exactly once, also when
// the handler throws (the error then reaches the caller and the callback never runs). A handler
// may call `done` before it returns or any time later; later calls are ignored. Without a
// handler every request fails at once. Main thread only, the done callbacks included.

#include <string>
#include <string_view>

#include "framework/CallBack.h"
#include "framework/ConfigRow.h"
#include "framework/AnyObject.h"
#include "framework/RowType.h"
#include "framework/TextResource.h"

namespace Core {

class ConfigImport final {
public:
    using ConfigHandler = CallBack<const RowType*, const std::string&, CallBack<>>;
    using DirectTextHandler = CallBack<const std::string&, TextResourcePtr, CallBack<const Object&>>;

    ConfigImport() = delete;

    static ConfigHandler& ImportConfigHandler();
    static DirectTextHandler& ImportDirectTextHandler();
    // Imports handed to a handler and not yet finished.
    static int32_t ImportingNum() noexcept;

    // Throws Engine::ArgumentError("resourcePath") for a blank path and
    // Engine::InvalidOperationError when no handler is installed. `completed` may be empty.
    template <typename T>
    static void ImportConfig(std::string_view resourcePath, CallBack<> completed) {
        ImportConfig(&RowType::Of<T>(), resourcePath, std::move(completed));
    }
    static void ImportConfig(const RowType* type, std::string_view resourcePath, CallBack<> completed);
    // Throws Engine::ArgumentError("resourcePath") for a blank path, Engine::ArgumentNullError
    // ("asset") for a null asset, Engine::InvalidOperationError when no handler is installed.
    static void ImportDirectText(std::string_view resourcePath, TextResourcePtr asset,
                                 CallBack<const Object&> completed);
};

}  // namespace Core
