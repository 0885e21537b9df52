#pragma once
// A static channel through which game code calls named functions of SDK modules (through the
// installed InvokeHandler) and passes their results and errors to the installed ICallBackManager.
// The flags and the type are stored for game code and have no effect here. Main thread.
//
//   SDKManager::SetInvokeHandler([](auto& module, auto& fn, const std::any& args) { ... });
//   SDKManager::Invoke("pay", "query", {});    // throws Engine::ArgumentError for blank names

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/ICallBackManager.h"
#include "sdk/SDKType.h"

namespace SDKModule {

class SDKManager final {
public:
    using Handler = std::function<void(const std::string& moduleName, const std::string& functionName,
                                       const std::any& arguments)>;

    // Installs the callback manager; null clears it.
    static void SetCallBackImp2(std::shared_ptr<ICallBackManager> manager);

    // Throws Engine::ArgumentError ("moduleName" / "functionName") when a name is absent, empty or
    // only white space; otherwise calls the handler, if one is installed, synchronously.
    static void Invoke(const std::optional<std::string>& moduleName, const std::optional<std::string>& functionName,
                       const std::any& arguments);
    // To the callback manager's OnCallBack, unchanged; nothing without a manager.
    static void DispatchCallback(const std::optional<std::string>& moduleName,
                                 const std::optional<std::string>& functionName,
                                 const std::optional<std::string>& result);
    // To the callback manager's OnException; nothing without a manager.
    static void DispatchException(int32_t code, const std::optional<std::string>& message);

    static const Handler& InvokeHandler();
    static void SetInvokeHandler(Handler handler);
    static bool IsTest();
    static void SetIsTest(bool value);
    static bool IsUseSDK();
    static void SetIsUseSDK(bool value);
    static ::SDKModule::SDKType SDKType();
    static void SetSDKType(::SDKModule::SDKType value);
};

}  // namespace SDKModule
