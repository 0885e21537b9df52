/*
 * Routes traffic through one shared state in two directions: Invoke passes named calls to the
 * installed handler, and the Dispatch functions pass results and errors to the installed callback
 * manager. With nothing installed, a call or result is dropped, not queued.
 */
#include "sdk/SDKManager.h"

#include "platform/engine/Errors.h"
#include "platform/text/WhiteSpace.h"

namespace SDKModule {
namespace {

struct ManagerState {
    std::shared_ptr<ICallBackManager> callbackManager;
    SDKManager::Handler invokeHandler;
    bool isTest = false;
    bool isUseSDK = false;
    ::SDKModule::SDKType type = ::SDKModule::SDKType::None;
};

// Built on first use, so setters also work from static initialisers in other source files.
ManagerState& Manager() {
    static ManagerState state;
    return state;
}

}  // namespace

void SDKManager::SetCallBackImp2(std::shared_ptr<ICallBackManager> manager) { Manager().callbackManager = std::move(manager); }

void SDKManager::Invoke(const std::optional<std::string>& moduleName, const std::optional<std::string>& functionName,
                        const std::any& arguments) {
    // Checked before the handler is looked up, so a blank name throws even when none is installed.
    // If both names are blank, the error names moduleName.
    if (Text::IsAbsentOrBlank(moduleName)) throw Engine::ArgumentError("An SDK module name is required.", "moduleName");
    if (Text::IsAbsentOrBlank(functionName)) throw Engine::ArgumentError("An SDK function name is required.", "functionName");
    if (auto handler = Manager().invokeHandler) handler(*moduleName, *functionName, arguments);
}

void SDKManager::DispatchCallback(const std::optional<std::string>& moduleName,
                                  const std::optional<std::string>& functionName,
                                  const std::optional<std::string>& result) {
    // The local shared_ptr keeps the manager alive if OnCallBack installs another one or clears
    // it.
    if (auto manager = Manager().callbackManager) manager->OnCallBack(moduleName, functionName, result);
}

void SDKManager::DispatchException(int32_t code, const std::optional<std::string>& message) {
    if (auto manager = Manager().callbackManager) manager->OnException(code, message);
}

// Refers to the stored handler itself, so a later SetInvokeHandler changes what the caller sees.
const SDKManager::Handler& SDKManager::InvokeHandler() { return Manager().invokeHandler; }
void SDKManager::SetInvokeHandler(Handler handler) { Manager().invokeHandler = std::move(handler); }
bool SDKManager::IsTest() { return Manager().isTest; }
void SDKManager::SetIsTest(bool value) { Manager().isTest = value; }
bool SDKManager::IsUseSDK() { return Manager().isUseSDK; }
void SDKManager::SetIsUseSDK(bool value) { Manager().isUseSDK = value; }
::SDKModule::SDKType SDKManager::SDKType() { return Manager().type; }
void SDKManager::SetSDKType(::SDKModule::SDKType value) { Manager().type = value; }

}  // namespace SDKModule
