#include "sdk/SDKManager.h"

#include "platform/engine/Errors.h"
#include "sdk/detail/Blank.h"

namespace SDKModule {
namespace {

struct ManagerState {
    std::shared_ptr<ICallBackManager> callbackManager;
    SDKManager::Handler invokeHandler;
    bool isTest = false;
    bool isUseSDK = false;
    ::SDKModule::SDKType type = ::SDKModule::SDKType::None;
};

ManagerState& M() {
    static ManagerState state;
    return state;
}

}  // namespace

void SDKManager::SetCallBackImp2(std::shared_ptr<ICallBackManager> manager) { M().callbackManager = std::move(manager); }

void SDKManager::Invoke(const std::optional<std::string>& moduleName, const std::optional<std::string>& functionName,
                        const std::any& arguments) {
    if (detail::IsBlank(moduleName)) throw Engine::ArgumentError("An SDK module name is required.", "moduleName");
    if (detail::IsBlank(functionName)) throw Engine::ArgumentError("An SDK function name is required.", "functionName");
    if (auto handler = M().invokeHandler) handler(*moduleName, *functionName, arguments);
}

void SDKManager::DispatchCallback(const std::optional<std::string>& moduleName,
                                  const std::optional<std::string>& functionName,
                                  const std::optional<std::string>& result) {
    if (auto manager = M().callbackManager) manager->OnCallBack(moduleName, functionName, result);
}

void SDKManager::DispatchException(int32_t code, const std::optional<std::string>& message) {
    if (auto manager = M().callbackManager) manager->OnException(code, message);
}

const SDKManager::Handler& SDKManager::InvokeHandler() { return M().invokeHandler; }
void SDKManager::SetInvokeHandler(Handler handler) { M().invokeHandler = std::move(handler); }
bool SDKManager::IsTest() { return M().isTest; }
void SDKManager::SetIsTest(bool value) { M().isTest = value; }
bool SDKManager::IsUseSDK() { return M().isUseSDK; }
void SDKManager::SetIsUseSDK(bool value) { M().isUseSDK = value; }
::SDKModule::SDKType SDKManager::SDKType() { return M().type; }
void SDKManager::SetSDKType(::SDKModule::SDKType value) { M().type = value; }

}  // namespace SDKModule
