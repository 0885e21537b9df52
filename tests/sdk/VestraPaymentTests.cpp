/*
 * Sends payments and role reports through SdkBridge into a fake SDK and checks the setters the
 * bean received, the results raised to subscribers and the log lines. Pay and UpRole fill the bean
 * before they return, so the setter record can be read at once. The SDK's answers are queued
 * instead and reach subscribers when the pump runs, so tests call Settle or Pump before reading
 * results. A role report that fails while its bean is being filled is the exception: its result is
 * raised inside the call. The last tests bypass the bridge and call CallSelfSetter directly to see
 * how a single JNI call fails.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeSdkTest.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Routine.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaString.h"
#include "sdk/VestraSdkImpl.h"

namespace {

using namespace SDKModule;
using Engine::LogLevel;

class VestraPaymentTest : public FakeSdkTest {
protected:
    // What the SDK's onPay / onUpRole saw: the bean's setter record.
    static std::string Sent(const std::string& call) {
        // The record has one line per SDK call, and a call that took a bean is written as its
        // name, a colon and the setters joined by '|'. For "onPay:setExtInfo=a", at is 0 and the
        // setters start at 0 + 5 + 1 = 6.
        std::string calls = FakeSdk::Calls();
        // The first match wins, so a test that repeats a call has to reset the fake in between or
        // it reads the older record.
        auto at = calls.find(call + ":");
        if (at == std::string::npos) return "<not called>";
        auto end = calls.find('\n', at);
        return calls.substr(at + call.size() + 1, end - at - call.size() - 1);
    }
};

// Timestamp and Sign are filled in although no expected record contains a setter for them, which
// proves they are left out on purpose and not for lack of a value. The emoji in RoleName needs a
// surrogate pair in Java, so it also exercises the string conversion.
SdkPayRequest FullRequest() {
    SdkPayRequest r;
    r.ExtInfo = "order-7";
    r.ProductId = "gem60";
    r.ProductName = "60 宝石";
    r.ProductDesc = "desc";
    r.ProductCount = "2";
    r.ProductPrice = 600;
    r.CurrencyName = "CNY";
    r.ExchangeRate = "10";
    r.RoleId = "r1";
    r.RoleName = "角色😀";
    r.ServerId = "s1";
    r.ServerName = "一区";
    r.Timestamp = "1700000000";
    r.Sign = "abc";
    return r;
}

// Each record is compared as one string, so the order of the setters is checked along with their
// values. Changing the order in which the bean is filled breaks every row here.
TEST_F(VestraPaymentTest, PaySendsTheSettersOfTheTable) {
    LoggedIn();
    struct Case {
        const char* label;
        std::function<void(SdkPayRequest&)> edit;
        const char* sent;
    };
    std::vector<Case> cases = {
        {"everything", [](SdkPayRequest&) {},
         "setExtInfo=order-7|setProductId=gem60|setProductName=60 宝石|setProductDesc=desc|setProductCount=2|"
         "setProductPrice=600|setCurrencyName=CNY|setExchangeRate=10|setRoleId=r1|setRoleName=角色😀|setServerId=s1|"
         "setServerName=一区"},
        {"a new request", [](SdkPayRequest& r) { r = SdkPayRequest(); },
         "setExtInfo=|setProductId=|setProductName=|setProductDesc=|setProductCount=1|setProductPrice=0|setRoleId=|"
         "setRoleName=|setServerId="},
        {"count absent becomes 1, empty stays empty; empty optional fields are not sent",
         [](SdkPayRequest& r) {
             // Starting from a new request removes the values of FullRequest, so the assignments
             // below are the only difference from the previous case. The negative price shows that
             // no range check or clamping happens on the way to the bean.
             r = SdkPayRequest();
             r.ProductCount = "";
             r.CurrencyName = "";
             r.ExchangeRate = "";
             r.ServerName = "";
             r.ProductPrice = -5;
         },
         "setExtInfo=|setProductId=|setProductName=|setProductDesc=|setProductCount=|setProductPrice=-5|setRoleId=|"
         "setRoleName=|setServerId="},
        {"count absent", [](SdkPayRequest& r) { r.ProductCount.reset(); },
         "setExtInfo=order-7|setProductId=gem60|setProductName=60 宝石|setProductDesc=desc|setProductCount=1|"
         "setProductPrice=600|setCurrencyName=CNY|setExchangeRate=10|setRoleId=r1|setRoleName=角色😀|setServerId=s1|"
         "setServerName=一区"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset empties the fake's call record but leaves the bridge logged in, so the one
        // LoggedIn above serves all the cases.
        FakeSdk::Reset();
        FakeSdk::Set("pay", "never");
        log->Clear();
        // Built anew for each case, because edit changes the request in place.
        SdkPayRequest request = FullRequest();
        c.edit(request);
        SdkBridge::Pay(&request);
        EXPECT_EQ(Sent("onPay"), c.sent);
        // The expected line is built from the edited request, so it follows the case: an absent id
        // prints as nothing, and the price is the same integer the bean gets, 600 in the first
        // case and -5 in the third.
        EXPECT_TRUE(log->Has(LogLevel::Info, "[VestraSdk] onPay 已发起：productId=" + request.ProductId.value_or("") +
                                                 " price=" + std::to_string(request.ProductPrice) +
                                                 "分 extInfo=" + request.ExtInfo.value_or("")));
        EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    }
}

// Each row pairs a way for the fake to answer with the flags, ids and log line it must produce.
TEST_F(VestraPaymentTest, PayAnswersArriveThroughThePump) {
    LoggedIn();
    struct Case {
        const char* label;
        const char* mode;
        bool throwProductId;
        bool success, cancel;
        const char* productId;
        const char* extInfo;
        const char* line;
    };
    // The success flag does not depend on the pay object: without one the payment still counts as
    // successful, just with no ids. Without a state it is neither success nor cancel, which makes
    // it a failure. A getter that throws loses only its own field, so the order id still arrives.
    std::vector<Case> cases = {
        {"success", "success", false, true, false, "gem60", "order-7", "success=True cancel=False msg=ok"},
        {"cancelled", "cancel", false, false, true, "gem60", "order-7", "success=False cancel=True msg=ok"},
        {"failed", "fail", false, false, false, "gem60", "order-7", "success=False cancel=False msg=ok"},
        {"no pay object", "no-pay", false, true, false, "", "", "success=True cancel=False msg=ok"},
        {"no state", "null-state", false, false, false, "gem60", "order-7", "success=False cancel=False msg="},
        {"throwing getter", "success", true, true, false, "", "order-7", "success=True cancel=False msg=ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSdk::Reset();
        FakeSdk::Set("pay", c.mode);
        if (c.throwProductId) FakeSdk::Set("pay.throwProductId", "true");
        log->Clear();
        std::vector<SdkPayResult> results;
        // The handler captures the results of this pass by reference, so it is removed at the end
        // of the pass. Left in place, it would write to a destroyed vector when the next case is
        // answered.
        auto id = SdkBridge::OnPayEnd().Add([&](const SdkPayResult& r) { results.push_back(r); });
        SdkPayRequest request = FullRequest();
        SdkBridge::Pay(&request);
        EXPECT_TRUE(results.empty());  // success raises nothing inside the call
        // Waits for the fake's answer and runs the pump, which is where the handler above is
        // called.
        Settle();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].Success, c.success);
        EXPECT_EQ(results[0].Cancel, c.cancel);
        // Failed is derived from the two flags, so a cancelled payment must not count as failed.
        EXPECT_EQ(results[0].Failed(), !c.success && !c.cancel);
        EXPECT_EQ(results[0].ProductId, c.productId);
        EXPECT_EQ(results[0].ExtInfo, c.extInfo);
        EXPECT_TRUE(log->Has(LogLevel::Info, std::string("[VestraSdk] onPayFinished ") + c.line));
        SdkBridge::OnPayEnd().Remove(id);
    }
}

// Checks that the queue between the SDK's threads and the pump loses nothing and repeats nothing
// under contention.
TEST_F(VestraPaymentTest, ManyAnswersOnSdkThreadsAtOnceAllArriveOnce) {
    LoggedIn();
    std::vector<std::string> seen;
    // The vector needs no lock: handlers run inside Pump, on the test's own thread, whichever
    // thread the answer came from.
    SdkBridge::OnPayEnd().Add([&](const SdkPayResult& r) { seen.push_back(r.ExtInfo.value_or("?")); });
    constexpr int Payments = 40;
    for (int i = 0; i < Payments; ++i) {
        SdkPayRequest request;
        request.ExtInfo = "order-" + std::to_string(i);
        SdkBridge::Pay(&request);  // each answer comes on a thread of its own, racing the others
    }
    // Waits for the SDK's threads without pumping, so all 40 answers are in the queue before the
    // first one is handled.
    FakeSdk::AwaitIdle();
    EXPECT_TRUE(seen.empty());  // nothing runs before the pump
    SdkBridge::Pump();
    ASSERT_EQ(seen.size(), static_cast<size_t>(Payments));
    // Answers may arrive in any order. Sorting puts equal ids next to each other, and unique then
    // returns the end only if there were none. Text order, with "order-10" before "order-2", is
    // good enough for that. Together with the size check, this proves that each payment was
    // answered exactly once.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_TRUE(log->Contains("[Sdk] 本次派发了 40 条积压回调"));
}

// ProfessionId is set to 7 but has no setter in any expected record, so it is known to stay
// behind.
TEST_F(VestraPaymentTest, UpRoleSendsTheSettersOfTheTable) {
    Inited();  // a login is not needed
    SdkRoleInfo full;
    full.RoleId = "r1";
    full.RoleName = "name";
    full.ServerId = "s1";
    full.ServerName = "一区";
    full.RoleLevel = "30";
    full.Balance = "100";
    full.CreateTime = "1700000000";
    full.PartyId = "p1";
    full.PartyName = "帮派";
    full.VipLevel = "3";
    full.RolePower = "9000";
    full.Profession = "mage";
    full.ProfessionId = "7";
    full.Gender = "female";
    struct Case {
        const char* label;
        SdkRoleEvent event;
        std::function<void(SdkRoleInfo&)> edit;
        const char* sent;
        const char* line;
    };
    // The event reaches the bean as a lower-case name such as levelUp, while the log uses the
    // enumerator's name. A value without a name, here 6, is sent as unknown but logged as its
    // number, so the log still tells it apart from a real Unknown.
    std::vector<Case> cases = {
        {"everything", SdkRoleEvent::LevelUp, [](SdkRoleInfo&) {},
         "setRoleId=r1|setRoleName=name|setServerId=s1|setRoleEvent=levelUp|setServerName=一区|setRoleLevel=30|"
         "setBalance=100|setCreateTime=1700000000|setPartyId=p1|setPartyName=帮派|setVipLevel=3|setRolePower=9000|"
         "setProfession=mage|setGender=female",
         "[VestraSdk] onUpRole 已发起：LevelUp role=name@s1"},
        {"required only, unknown event", SdkRoleEvent::Unknown,
         [](SdkRoleInfo& r) {
             // Copies just the three required fields, so the expected record shows the least a
             // report can contain. The result is built separately because r is still being read.
             SdkRoleInfo bare;
             bare.RoleId = r.RoleId;
             bare.RoleName = r.RoleName;
             bare.ServerId = r.ServerId;
             bare.Profession = "";
             bare.Gender = "";
             r = bare;
         },
         "setRoleId=r1|setRoleName=name|setServerId=s1|setRoleEvent=unknown",
         "[VestraSdk] onUpRole 已发起：Unknown role=name@s1"},
        {"a role id of one space is sent", SdkRoleEvent::Online,
         [](SdkRoleInfo& r) {
             // The check for a required id does not trim: a single space counts as a value and is
             // passed on unchanged.
             SdkRoleInfo bare;
             bare.RoleId = " ";
             bare.RoleName = r.RoleName;
             bare.ServerId = r.ServerId;
             r = bare;
         },
         "setRoleId= |setRoleName=name|setServerId=s1|setRoleEvent=online", "[VestraSdk] onUpRole 已发起：Online role=name@s1"},
        {"an unnamed event", static_cast<SdkRoleEvent>(6), [](SdkRoleInfo& r) { r.Gender.reset(); },
         "setRoleId=r1|setRoleName=name|setServerId=s1|setRoleEvent=unknown|setServerName=一区|setRoleLevel=30|"
         "setBalance=100|setCreateTime=1700000000|setPartyId=p1|setPartyName=帮派|setVipLevel=3|setRolePower=9000|"
         "setProfession=mage",
         "[VestraSdk] onUpRole 已发起：6 role=name@s1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSdk::Reset();
        FakeSdk::Set("role", "never");
        log->Clear();
        // A copy for each case, so that edits do not carry over into the next one.
        SdkRoleInfo role = full;
        c.edit(role);
        SdkBridge::UpRole(c.event, &role);
        EXPECT_EQ(Sent("onUpRole"), c.sent);
        EXPECT_TRUE(log->Has(LogLevel::Info, c.line));
        EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
    }
}

// Covers both ways a report can end: answered by the SDK through the pump, or failed inside UpRole
// before the SDK is reached.
TEST_F(VestraPaymentTest, UpRoleAnswersAndAnUnknownGender) {
    LoggedIn();
    SdkRoleInfo role;
    role.RoleId = "r1";
    role.RoleName = "name";
    role.ServerId = "s1";
    std::vector<bool> results;
    SdkBridge::OnUpRoleEnd().Add([&](bool ok) { results.push_back(ok); });

    SdkBridge::UpRole(SdkRoleEvent::Create, &role);
    Settle();
    FakeSdk::Set("role", "fail");
    FakeSdk::Set("msg.role", "");
    SdkBridge::UpRole(SdkRoleEvent::Offline, &role);
    Settle();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[VestraSdk] onUpRoleFinished 失败："));

    // A gender the SDK does not know cannot be read: the report fails inside the call.
    role.Gender = "robot";
    // Clears the two onUpRole calls made above, so the last check can show that the failing report
    // never reached the SDK.
    FakeSdk::Reset();
    // There is no Settle after this call. The third result is already there when UpRole returns,
    // so a subscriber must cope with being called from inside its own request.
    SdkBridge::UpRole(SdkRoleEvent::Online, &role);
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 is a starts-with test, which leaves the rest of the exception text
    // free to vary.
    EXPECT_EQ(errors[0].rfind("[VestraSdk] onUpRole 调用异常：java.lang.NoSuchFieldError: robot", 0), 0u) << errors[0];
    EXPECT_EQ(Sent("onUpRole"), "<not called>");
}

// The gender is used as the name of a Java field, and JNI takes names in modified UTF-8. Names
// that do not fit are refused with an ArgumentError, instead of the NoSuchFieldError that a
// well-formed but unknown name gives.
TEST_F(VestraPaymentTest, AGenderNameJniCannotTakeFailsTheReportSafely) {
    Inited();
    SdkRoleInfo role;
    role.RoleId = "r1";
    role.RoleName = "name";
    role.ServerId = "s1";
    std::vector<bool> results;
    SdkBridge::OnUpRoleEnd().Add([&](bool ok) { results.push_back(ok); });
    // The first name is not valid UTF-8 at all. The second is, but its emoji is one four-byte
    // sequence, a form modified UTF-8 does not have: there the character is written as two
    // surrogates of three bytes each.
    for (const char* gender : {"\xFF", "fe\xF0\x9F\x98\x80male"}) {
        log->Clear();
        role.Gender = gender;
        SdkBridge::UpRole(SdkRoleEvent::Online, &role);
        auto errors = log->Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("[VestraSdk] onUpRole 调用异常：ArgumentError: Not a usable Java name", 0), 0u) << errors[0];
    }
    // One failure per name, both raised inside UpRole without a pump.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_EQ(Sent("onUpRole"), "<not called>");
}

// JNI finds a method by name and exact descriptor, so setProductPrice with a String parameter does
// not exist even though the int version does.
TEST_F(VestraPaymentTest, SelfSetterWithAWrongSignatureIsLoggedAndTheNextOneRuns) {
    auto bean = Java::JavaClass::Open(VestraSdkImpl::PayClass).NewObject();
    // The failing call comes first on purpose: the two after it work only if the exception from
    // the failed lookup has been cleared.
    VestraSdkImpl::CallSelfSetter(bean.Get(), "setProductPrice", VestraSdkImpl::PayString, std::string("600"));
    VestraSdkImpl::CallSelfSetter(bean.Get(), "setProductId", VestraSdkImpl::PayString, std::string("gem60"));
    VestraSdkImpl::CallSelfSetter(bean.Get(), "setProductPrice", VestraSdkImpl::PayInt, int32_t{600});
    EXPECT_EQ(FakeSdk::Sets(bean.Get()), "setProductId=gem60|setProductPrice=600");
    auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "[VestraSdk] 找不到 Java 方法 setProductPrice(Ljava/lang/String;)Lcom/vtsdk/android/bean/VTSdkPay;"
              "（aar 版本与代码不匹配？）");
    // A Java exception left pending would make most later JNI calls on this thread invalid.
    EXPECT_FALSE(Java::Env::Current()->ExceptionCheck());
}

TEST_F(VestraPaymentTest, ASetterThatThrowsInJavaIsLoggedAndCleared) {
    // Any object-returning one-argument method will do: deleteCharAt on an empty builder throws.
    auto builder = Java::JavaClass::Open("java.lang.StringBuilder").NewObject();
    // The int32_t is passed as a Java int, matching the (I) in the descriptor. The lookup succeeds
    // here, so the error comes from the call itself and is logged with different words from a
    // missing method.
    VestraSdkImpl::CallSelfSetter(builder.Get(), "deleteCharAt", "(I)Ljava/lang/StringBuilder;", int32_t{5});
    auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[VestraSdk] 调 deleteCharAt(I)Ljava/lang/StringBuilder; 异常："
                              "java.lang.StringIndexOutOfBoundsException",
                              0),
              0u)
        << errors[0];
    // The log entry carries the Java stack trace and not just the message, so the throwing frame
    // can be found in it.
    EXPECT_NE(errors[0].find("java.lang.AbstractStringBuilder.deleteCharAt("), std::string::npos) << errors[0];
    EXPECT_FALSE(Java::Env::Current()->ExceptionCheck());
    // An object argument goes through as its raw reference.
    auto text = Java::JavaString::FromUtf8(Java::Env::Current(), "abc");
    VestraSdkImpl::CallSelfSetter(builder.Get(), "append", "(Ljava/lang/CharSequence;)Ljava/lang/StringBuilder;",
                                  Java::ObjectArg{text.Get()});
    // A std::string is converted to a Java string first, unlike the ObjectArg above. The emoji
    // checks that the conversion keeps characters outside the basic plane.
    VestraSdkImpl::CallSelfSetter(builder.Get(), "append", "(Ljava/lang/String;)Ljava/lang/StringBuilder;",
                                  std::string("😀"));
    JNIEnv* env = Java::Env::Current();
    Java::LocalRef<jclass> cls(env, env->GetObjectClass(builder.Get()));
    jmethodID toString = env->GetMethodID(cls.Get(), "toString", "()Ljava/lang/String;");
    Java::LocalRef<jstring> out(env, static_cast<jstring>(env->CallObjectMethod(builder.Get(), toString)));
    // Raw JNI calls do not report failure by themselves, so the exception state is checked before
    // the result is used.
    Java::Env::Check(env);
    EXPECT_EQ(Java::JavaString::ToUtf8(env, out.Get()), "abc😀");
    // Still the one error from deleteCharAt: both appends went through, on the same builder that
    // had thrown.
    EXPECT_EQ(log->Messages(LogLevel::Error).size(), 1u);
}

TEST_F(VestraPaymentTest, SetterCallsWithAnUnusableNameOrNoTargetAreLogged) {
    auto bean = Java::JavaClass::Open(VestraSdkImpl::PayClass).NewObject();
    // The explicit length keeps the zero byte in the name: 10 letters, the zero and an x make 12.
    // Built from the bare literal, the name would end at the zero and match the real setter.
    VestraSdkImpl::CallSelfSetter(bean.Get(), std::string("setExtInfo\0x", 12), VestraSdkImpl::PayString, std::string("v"));
    EXPECT_EQ(log->Count("[VestraSdk] 找不到 Java 方法 setExtInfo"), 1u);
    EXPECT_EQ(FakeSdk::Sets(bean.Get()), "");
    log->Clear();
    // A null target is turned into a logged ArgumentNullError, because calling a method on a null
    // reference is not allowed in JNI.
    VestraSdkImpl::CallSelfSetter(nullptr, "setExtInfo", VestraSdkImpl::PayString, std::string("v"));
    EXPECT_EQ(log->Count("[VestraSdk] 调 setExtInfo(Ljava/lang/String;)Lcom/vtsdk/android/bean/VTSdkPay; 异常："
                         "ArgumentNullError"),
              1u);
    EXPECT_FALSE(Java::Env::Current()->ExceptionCheck());
}

// Name and signature are valid in every row, so the value's type is the one thing that can be
// refused.
TEST_F(VestraPaymentTest, SelfSetterRefusesUnsupportedValues) {
    auto bean = Java::JavaClass::Open(VestraSdkImpl::PayClass).NewObject();
    struct Case {
        Java::JavaValue value;
        const char* type;
    };
    // A null object reference is reported just like no value at all. An int64 is refused although
    // int32_t is accepted elsewhere, so callers have to pick the exact width and nothing is
    // narrowed silently.
    std::vector<Case> cases = {{std::monostate{}, "null"}, {Java::ObjectArg{nullptr}, "null"}, {2.5, "double"},
                               {true, "bool"}, {int64_t{1}, "int64"}};
    for (const auto& c : cases) {
        log->Clear();
        VestraSdkImpl::CallSelfSetter(bean.Get(), "setExtInfo", VestraSdkImpl::PayString, c.value);
        EXPECT_TRUE(log->Has(LogLevel::Error, std::string("[VestraSdk] setExtInfo 的参数类型不支持：") + c.type));
    }
    // Checked once after the loop, since a setter that ran in any of the cases would still show in
    // the bean.
    EXPECT_EQ(FakeSdk::Sets(bean.Get()), "");
}

}  // namespace
