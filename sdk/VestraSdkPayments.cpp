// VestraSdkImpl::Pay and VestraSdkImpl::UpRole: the game's records turned into the SDK's beans.
#include <optional>
#include <string>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/java/JavaClass.h"
#include "sdk/SdkBridge.h"
#include "sdk/VestraSdkImpl.h"

namespace SDKModule {
namespace {

bool Present(const std::optional<std::string>& text) { return text.has_value() && !text->empty(); }

std::string Or(const std::optional<std::string>& text, const char* fallback = "") {
    return text.has_value() ? *text : std::string(fallback);
}

}  // namespace

void VestraSdkImpl::Pay(const SdkPayRequest* request) {
    if (!SdkBridge::Enabled() || SdkBridge::State() != SdkPhase::LoggedIn) {
        Engine::Log::Warning("[VestraSdk] 未完成 SDK 登录就发起支付，已忽略。state=" + SdkPhaseName(SdkBridge::State()));
        SdkPayResult refused;
        refused.Cancel = true;  // no login yet counts as cancelled, not failed
        if (request != nullptr) {
            refused.ProductId = request->ProductId;
            refused.ExtInfo = request->ExtInfo;
        }
        refused.Message = "SDK 未登录";
        SdkBridge::RaisePayEnd(refused);
        return;
    }
    if (request == nullptr) {
        SdkBridge::RaisePayEnd(SdkPayResult{false, false, std::nullopt, std::nullopt, std::string("支付请求为空")});
        return;
    }
    std::optional<SdkPayResult> failed;
    try {
        auto bean = Java::JavaClass::Open(PayClass).NewObject();  // released when this block ends
        jobject pay = bean.Get();
        const SdkPayRequest& r = *request;
        CallSelfSetter(pay, "setExtInfo", PayString, Or(r.ExtInfo));
        CallSelfSetter(pay, "setProductId", PayString, Or(r.ProductId));
        CallSelfSetter(pay, "setProductName", PayString, Or(r.ProductName));
        CallSelfSetter(pay, "setProductDesc", PayString, Or(r.ProductDesc));
        CallSelfSetter(pay, "setProductCount", PayString, Or(r.ProductCount, "1"));
        CallSelfSetter(pay, "setProductPrice", PayInt, r.ProductPrice);
        if (Present(r.CurrencyName)) CallSelfSetter(pay, "setCurrencyName", PayString, *r.CurrencyName);
        if (Present(r.ExchangeRate)) CallSelfSetter(pay, "setExchangeRate", PayString, *r.ExchangeRate);
        CallSelfSetter(pay, "setRoleId", PayString, Or(r.RoleId));
        CallSelfSetter(pay, "setRoleName", PayString, Or(r.RoleName));
        CallSelfSetter(pay, "setServerId", PayString, Or(r.ServerId));
        if (Present(r.ServerName)) CallSelfSetter(pay, "setServerName", PayString, *r.ServerName);
        Call("onPay", {Java::ObjectArg{pay}});
        bean.Reset();
        Engine::Log::Info("[VestraSdk] onPay 已发起：productId=" + Or(r.ProductId) + " price=" +
                          std::to_string(r.ProductPrice) + "分 extInfo=" + Or(r.ExtInfo));
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("[VestraSdk] onPay 调用异常：") + Engine::ErrorText(e));
        failed = SdkPayResult{false, false, request->ProductId, request->ExtInfo, std::string(e.what())};
    }
    // Raised outside the try: a subscriber's exception reaches the caller, as for the refusals.
    if (failed) SdkBridge::RaisePayEnd(*failed);
}

void VestraSdkImpl::UpRole(SdkRoleEvent roleEvent, const SdkRoleInfo* role) {
    if (!SdkBridge::Enabled() || !SdkBridge::IsInited()) {
        Engine::Log::Warning("[VestraSdk] SDK 未就绪，跳过角色上报 " + SdkRoleEventName(roleEvent));
        SdkBridge::RaiseUpRoleEnd(false);
        return;
    }
    if (role == nullptr || !Present(role->RoleId) || !Present(role->RoleName) || !Present(role->ServerId)) {
        Engine::Log::Error("[VestraSdk] 角色上报缺必填项（roleId/roleName/serverId 都要非空），已跳过。");
        SdkBridge::RaiseUpRoleEnd(false);
        return;
    }
    bool failed = false;
    try {
        auto bean = Java::JavaClass::Open(RoleClass).NewObject();  // released when this block ends
        jobject target = bean.Get();
        const SdkRoleInfo& r = *role;
        CallSelfSetter(target, "setRoleId", RoleString, *r.RoleId);
        CallSelfSetter(target, "setRoleName", RoleString, *r.RoleName);
        CallSelfSetter(target, "setServerId", RoleString, *r.ServerId);
        {
            auto event = JavaEnum(RoleEventClass, JavaEventName(roleEvent));
            CallSelfSetter(target, "setRoleEvent", RoleEventEnum, Java::ObjectArg{event.Get()});
        }
        const std::pair<const char*, const std::optional<std::string>*> optional[] = {
            {"setServerName", &r.ServerName}, {"setRoleLevel", &r.RoleLevel},   {"setBalance", &r.Balance},
            {"setCreateTime", &r.CreateTime}, {"setPartyId", &r.PartyId},       {"setPartyName", &r.PartyName},
            {"setVipLevel", &r.VipLevel},     {"setRolePower", &r.RolePower},   {"setProfession", &r.Profession},
        };
        for (const auto& [setter, value] : optional) {
            if (Present(*value)) CallSelfSetter(target, setter, RoleString, **value);
        }
        if (Present(r.Gender)) {
            auto gender = JavaEnum(RoleGenderClass, *r.Gender);
            CallSelfSetter(target, "setGender", RoleGenderEnum, Java::ObjectArg{gender.Get()});
        }
        Call("onUpRole", {Java::ObjectArg{target}});
        bean.Reset();
        Engine::Log::Info("[VestraSdk] onUpRole 已发起：" + SdkRoleEventName(roleEvent) + " role=" + *r.RoleName + "@" +
                          *r.ServerId);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("[VestraSdk] onUpRole 调用异常：") + Engine::ErrorText(e));
        failed = true;
    }
    if (failed) SdkBridge::RaiseUpRoleEnd(false);
}

}  // namespace SDKModule
