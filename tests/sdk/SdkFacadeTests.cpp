/*
 * Tests the thin static layer that game code calls: SDKTools for ids, emulator check, MD5 and
 * clipboard, SDKManager for named calls and callbacks, the SDK parameter map, and the report
 * singleton. Most of these take a replaceable handler or provider, so the tests install one, make
 * a call and compare what came through. An empty handler means that nothing happens, while blank
 * names are rejected before any handler is asked. The handlers live in statics or singletons and
 * outlast a test, so tests put the empty or default value back before their locals go away.
 */
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "sdk/ReportSDK.h"
#include "sdk/SDK.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKTools.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace SDKModule;

// The complete text of the warning, used to count it in the log; it has to follow any change of
// wording in SDKTools.
const char* Warning = "[SDKTools] no SDK id was provided; reporting 0 for game/op ids.";

// A clean engine (application services included) and a capturing log per test. The missing-id
// warning is given once per process, whichever test asks first and however often the tests are
// repeated, so every test that may draw it adds what its own log saw to one tally.
class SDKToolsTest : public TestSupport::EngineTest {
protected:
    // Reads the log before the base class tears down, while this test's entries are still there to
    // be counted.
    void TearDown() override {
        warningsInProcess += log->Count(Warning);
        TestSupport::EngineTest::TearDown();
    }

    // Static because gtest builds a new fixture object for every test, and the tally has to carry
    // on across them.
    static inline size_t warningsInProcess = 0;
};

// Covers three ways to end up at "0": no provider, for game and op ids, and a provider that
// answers only blanks. The warning itself must not appear again for the later ones.
TEST_F(SDKToolsTest, IdsFallBackToZeroWithOneWarningPerProcess) {
    SDKTools::SetGameIdProvider({});
    SDKTools::SetOpIdProvider({});
    EXPECT_EQ(SDKTools::GetGameId(), "0");
    // This is 1 when the warning was first drawn here and 0 when an earlier test or repetition
    // already drew it. Adding the tally gives 1 either way, so the test does not depend on the
    // order in which tests run.
    const size_t seenHere = log->Count(Warning);
    EXPECT_EQ(warningsInProcess + seenHere, 1u);
    EXPECT_EQ(SDKTools::GetOpId(), "0");
    SDKTools::SetOpGameIdProvider([] { return std::optional<std::string>(" \t"); });
    EXPECT_EQ(SDKTools::GetOpGameId(), "0");
    EXPECT_EQ(log->Count(Warning), seenHere);
    SDKTools::SetOpGameIdProvider({});
}

// Blank includes white space beyond ASCII, such as the ideographic space U+3000. Trimming serves
// only to decide whether the answer is blank: " 42 " is passed on with its spaces.
TEST_F(SDKToolsTest, ProvidersAnswersAreNormalised) {
    struct Case {
        const char* label;
        std::optional<std::string> given;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"absent", std::nullopt, "0"},
        {"empty", std::string(), "0"},
        {"ascii blanks", std::string(" \r\n"), "0"},
        {"ideographic space", std::string("\xE3\x80\x80"), "0"},
        {"digits kept untrimmed", std::string(" 42 "), " 42 "},
        {"plain", std::string("1001"), "1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Copies the value into the provider, which stays installed in a static after this loop
        // and its table are gone.
        SDKTools::SetGameIdProvider([v = c.given] { return v; });
        EXPECT_EQ(SDKTools::GetGameId(), c.expected);
    }
    // An exception from a provider is not turned into "0"; it reaches whoever asked for the id.
    SDKTools::SetOpIdProvider([]() -> std::optional<std::string> { throw std::runtime_error("provider broke"); });
    EXPECT_THROW(SDKTools::GetOpId(), std::runtime_error);
    // Without this, the throwing provider would stay installed for any later test that asks for
    // the op id.
    SDKTools::SetOpIdProvider({});
}

// With no provider the answer is false, so a device counts as real until something says otherwise.
TEST_F(SDKToolsTest, EmulatorCheckUsesTheProvider) {
    SDKTools::SetEmulatorProvider({});
    EXPECT_FALSE(SDKTools::IsEmulatorDevice());
    SDKTools::SetEmulatorProvider([] { return true; });
    EXPECT_TRUE(SDKTools::IsEmulatorDevice());
    SDKTools::SetEmulatorProvider({});
}

// An absent value hashes like an empty string. The non-ASCII case is written as escaped bytes, so
// its digest does not depend on how this source file is encoded.
TEST_F(SDKToolsTest, Md5OfUtf8BytesInLowerCaseHex) {
    struct Case {
        const char* label;
        std::optional<std::string> value;
        const char* digest;
    };
    std::vector<Case> cases = {
        {"absent is empty", std::nullopt, "d41d8cd98f00b204e9800998ecf8427e"},
        {"empty", std::string(), "d41d8cd98f00b204e9800998ecf8427e"},
        {"rfc 1321 abc", std::string("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {"rfc 1321 digits",
         std::string("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"non-ascii as utf-8", std::string("\xE4\xB8\xAD\xE6\x96\x87"), "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string digest = SDKTools::CalcMD5Hash(c.value);
        EXPECT_EQ(digest, c.digest);
        // States the lower-case rule on its own, which gives a clearer failure than two long
        // digests that differ only in case.
        EXPECT_EQ(digest.find_first_of("ABCDEF"), std::string::npos);
    }
}

// Each copy reports through callbacks and does not throw, and both callbacks are optional. The
// four recorded calls come from three copies, since one of them reports both outcomes.
TEST_F(SDKToolsTest, ClipboardCopyCallsCompletedOrFailed) {
    std::vector<std::string> calls;
    SDKTools::CopyTextToClipBoard(std::string("邀请码 42"), true, [&] { calls.push_back("completed"); },
                                  [&] { calls.push_back("failed"); });
    EXPECT_EQ(Engine::Application::ClipboardText(), "邀请码 42");
    // Absent text is copied as an empty string, replacing what the clipboard held.
    SDKTools::CopyTextToClipBoard(std::nullopt, false, {}, {});
    EXPECT_EQ(Engine::Application::ClipboardText(), "");
    // The copy itself works here, but the completed callback runs inside the same guard. Its
    // exception leads to the failed callback, so a caller may see both for one copy.
    SDKTools::CopyTextToClipBoard(std::string("x"), false,
                                  [&] {
                                      calls.push_back("completed then throws");
                                      throw std::runtime_error("ui gone");
                                  },
                                  [&] { calls.push_back("failed"); });
    // From here on writing to the clipboard throws, which makes the copy itself fail: completed is
    // skipped and failed is called.
    Engine::Application::SetClipboardBackend([](const std::string&) { throw std::runtime_error("no clipboard"); },
                                             [] { return std::string(); });
    SDKTools::CopyTextToClipBoard(std::string("y"), false, [&] { calls.push_back("not reached"); },
                                  [&] { calls.push_back("failed"); });
    EXPECT_NO_THROW(SDKTools::CopyTextToClipBoard(std::string("z"), false, {}, {}));
    EXPECT_EQ(calls, (std::vector<std::string>{"completed", "completed then throws", "failed", "failed"}));
}

// A failed copy reaches the caller only as the failed callback; the log keeps the reason.
TEST_F(SDKToolsTest, ClipboardFailureIsLoggedWithItsReason) {
    Engine::Application::SetClipboardBackend([](const std::string&) { throw std::runtime_error("no clipboard"); },
                                             [] { return std::string(); });
    bool failed = false;
    SDKTools::CopyTextToClipBoard(std::string("y"), false, {}, [&] { failed = true; });
    SDKTools::CopyTextToClipBoard(std::string("y"), false, {}, {});  // no callback: still logged
    // Brings back the default clipboard, so the next two copies succeed and the only thing left to
    // fail is the callback.
    Engine::Application::Reset();
    SDKTools::CopyTextToClipBoard(std::string("ok"), false, [] { throw 7; }, {});  // not a std::exception
    SDKTools::CopyTextToClipBoard(std::string("ok"), false, {}, {});             // success: no line
    EXPECT_TRUE(failed);
    const auto lines = log->Entries();
    // One line each for the failure with a callback, the failure without one, and the completed
    // callback that throws. The successful copy adds none.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.level, Engine::LogLevel::Warning);
        EXPECT_EQ(line.message.rfind("[SDKTools] CopyTextToClipBoard failed: ", 0), 0u) << line.message;
    }
    EXPECT_NE(lines[0].message.find("no clipboard"), std::string::npos) << lines[0].message;
    // A thrown int carries no message, so the log can only say that the reason is unknown.
    EXPECT_NE(lines[2].message.find("unknown"), std::string::npos) << lines[2].message;
}

// The module name is checked before the function name, so with both blank the error names the
// module. Absent, empty and white-space names are all refused, even though no handler is installed
// at that point.
TEST(SDKManagerTest, InvokeChecksNamesThenCallsTheHandler) {
    SDKManager::SetInvokeHandler({});
    struct Case {
        const char* label;
        std::optional<std::string> module, function;
        const char* param;
    };
    std::vector<Case> cases = {
        {"both blank: the module first", std::string(" "), std::string(""), "moduleName"},
        {"absent module", std::nullopt, std::string("f"), "moduleName"},
        {"absent function", std::string("m"), std::nullopt, "functionName"},
        {"white function", std::string("m"), std::string("\t"), "functionName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            SDKManager::Invoke(c.module, c.function, {});
            // Reached only if Invoke returned normally. FAIL also leaves the test function, so the
            // remaining cases are not tried.
            FAIL() << "no exception";
        } catch (const Engine::ArgumentError& e) {
            EXPECT_EQ(e.ParamName(), c.param);
            // Only the start of the message is compared, which leaves room for the error class to
            // add to it, for instance the parameter name.
            EXPECT_EQ(e.Message().rfind(std::string(c.param) == "moduleName" ? "An SDK module name is required."
                                                                            : "An SDK function name is required.",
                                        0),
                      0u);
        }
    }
    EXPECT_NO_THROW(SDKManager::Invoke("pay", "query", {}));  // no handler: nothing happens
    std::string seen;
    SDKManager::SetInvokeHandler([&](const std::string& m, const std::string& f, const std::any& a) {
        // any_cast throws unless the stored type is exactly int, so this also shows that the 7
        // arrives with its type intact.
        seen = m + "." + f + "(" + std::to_string(std::any_cast<int>(a)) + ")";
    });
    SDKManager::Invoke("pay", "query", 7);
    EXPECT_EQ(seen, "pay.query(7)");
    // The handler refers to the local string seen and would outlive it if it stayed installed.
    SDKManager::SetInvokeHandler({});
}

// Unlike Invoke, dispatching checks nothing: an absent module stays absent and a blank function
// name stays a single space. Implementations of the callback interface must cope with both.
TEST(SDKManagerTest, DispatchReachesTheInstalledManagerUnchanged) {
    // Writes absent values as a marker, so that they cannot be confused with empty strings in the
    // comparison.
    struct Recorder final : ICallBackManager {
        std::vector<std::string> calls;
        void OnCallBack(const std::optional<std::string>& m, const std::optional<std::string>& f,
                        const std::optional<std::string>& r) override {
            calls.push_back(m.value_or("<absent>") + "|" + f.value_or("<absent>") + "|" + r.value_or("<absent>"));
        }
        void OnException(int32_t code, const std::optional<std::string>& message) override {
            calls.push_back(std::to_string(code) + ":" + message.value_or("<absent>"));
        }
    };
    SDKManager::DispatchCallback("m", "f", "r");  // nothing installed: nothing happens
    auto recorder = std::make_shared<Recorder>();
    SDKManager::SetCallBackImp2(recorder);
    SDKManager::DispatchCallback(std::nullopt, std::string(" "), std::string("{}"));
    SDKManager::DispatchException(-3, std::nullopt);
    // Null uninstalls the manager. The exception dispatched next is dropped without an error,
    // which is why "after" does not show up in the list.
    SDKManager::SetCallBackImp2(nullptr);
    SDKManager::DispatchException(1, "after");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"<absent>| |{}", "-3:<absent>"}));
}

// The first check holds only if the type is still at its default, so the settings are put back at
// the end; no fixture does it for this test.
TEST(SDKManagerTest, FlagsAndTypeAreStored) {
    EXPECT_EQ(SDKManager::SDKType(), SDKType::None);
    SDKManager::SetSDKType(SDKType::Web);
    SDKManager::SetIsTest(true);
    SDKManager::SetIsUseSDK(true);
    EXPECT_EQ(SDKManager::SDKType(), SDKType::Web);
    EXPECT_TRUE(SDKManager::IsTest());
    EXPECT_TRUE(SDKManager::IsUseSDK());
    SDKManager::SetSDKType(SDKType::None);
    SDKManager::SetIsTest(false);
    SDKManager::SetIsUseSDK(false);
}

// "Channel" and "CHANNEL" address one entry: the second write replaces the value with "b" but
// keeps the key as first spelled. With "channel2" that makes two entries.
TEST(SDKTest, PlatformParamsIgnoreLetterCase) {
    auto& params = SDK::Instance().PlatformParams();
    // The map belongs to a singleton, so entries from elsewhere would upset the size check.
    params.clear();
    params["Channel"] = "a";
    params["CHANNEL"] = "b";
    params["channel2"] = "c";
    EXPECT_EQ(params.size(), 2u);
    EXPECT_EQ(params.at("channel"), "b");
    EXPECT_EQ(params.find("chAnnel")->first, "Channel");
    // PlatformParams hands out the same map on each call, so changes made through the reference
    // are visible to everyone.
    EXPECT_EQ(&SDK::Instance().PlatformParams(), &params);
    EXPECT_EQ(SDK::Instance().Code(), "");
    SDK::Instance().SetCode("cn");
    EXPECT_EQ(SDK::Instance().Code(), "cn");
    SDK::Instance().SetCode("");
    params.clear();
}

// "Without regard to case" folds every letter, not only ASCII ones.
TEST(SDKTest, PlatformParamsFoldNonAsciiLetters) {
    // same tells whether stored and asked must count as one key. It decides the expected size,
    // value and key spelling below.
    struct Case {
        const char* label;
        const char* stored;
        const char* asked;
        bool same;
    };
    // The final sigma needs true case folding, since lower-casing the capital gives the other
    // small sigma. Folding works letter by letter and does not change the length, so the sharp s
    // does not equal "SS". An accent makes a different letter, not a different case.
    const Case cases[] = {
        {"umlaut", "\u00C4rger", "\u00E4RGER", true},
        {"Greek with final sigma", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", true},
        {"Cyrillic", "\u041A\u0430\u043D\u0430\u043B", "\u043A\u0410\u041D\u0410\u041B", true},
        {"full-width Latin", "\uFF23\uFF28", "\uFF43\uFF48", true},
        {"Chinese has no case", "\u6E20\u9053", "\u6E20\u9053", true},
        {"sharp s is not ss", "Stra\u00DFe", "STRASSE", false},
        {"a different letter", "\u00C4", "\u00C5", false},
    };
    auto& params = SDK::Instance().PlatformParams();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        params.clear();
        params[c.stored] = "stored";
        // With equal keys this overwrites the first entry, giving size 1 and "replaced". Otherwise
        // it adds a second entry and the first keeps "stored".
        params[c.asked] = c.same ? "replaced" : "added";
        EXPECT_EQ(params.size(), c.same ? 1u : 2u);
        EXPECT_EQ(params.at(c.stored), c.same ? "replaced" : "stored");
        if (c.same) {
            EXPECT_EQ(params.begin()->first, c.stored);  // the first spelling stays
        }
    }
    params.clear();
}

// SubmitHandler is a public member of a singleton, so an assignment here is seen by the whole
// process and is cleared again at the end.
TEST(ReportSDKTest, SubmitChecksTheNameThenCallsTheHandler) {
    auto& report = ReportSDKV1::ReportSDK::GetInstance();
    EXPECT_EQ(&report, &ReportSDKV1::ReportSDK::GetInstance());
    EXPECT_FALSE(report.extra_1.has_value());
    report.SubmitHandler = {};
    // The name is checked before the handler is looked at: absent, empty and blank names throw
    // although no handler is set. A proper name without a handler is quietly dropped.
    for (const auto& name : {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("  ")}) {
        try {
            report.SubmitAsync(name, true, "c");
            FAIL() << "no exception";
        } catch (const Engine::ArgumentError& e) {
            EXPECT_EQ(e.ParamName(), "eventName");
            EXPECT_EQ(e.Message().rfind("A report event name is required.", 0), 0u);
        }
    }
    EXPECT_NO_THROW(report.SubmitAsync("level_up", false, std::nullopt));
    std::string seen;
    report.SubmitHandler = [&](const std::string& n, bool now, const std::optional<std::string>& c) {
        seen = n + (now ? "!" : "") + "/" + c.value_or("<absent>");
    };
    // The result is read right after the call, so despite its name SubmitAsync runs the handler
    // before it returns. The absent content is handed on as absent, not as an empty string.
    report.SubmitAsync("login", true, std::nullopt);
    EXPECT_EQ(seen, "login!/<absent>");
    report.SubmitHandler = {};
}

}  // namespace
