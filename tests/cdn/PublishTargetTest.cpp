// The publishing address: what may be shown, where the credentials come from, and when a
// password must not cross the network in plain http.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "apps/gameres/PublishTarget.h"

namespace {

using GameRes::PublishCredentials;
using GameRes::PublishTarget;

struct AddressCase {
    const char* label;
    const char* url;
    PublishCredentials environment;
    const char* shown;
    const char* user;
    const char* password;
    bool loopback;
    bool https;
};

TEST(PublishTargetTest, SplitsTheAddressFromItsCredentials) {
    const AddressCase cases[] = {
        {"credentials in the address, escapes decoded", "https://ci:s3cr%40t@origin.example/cdn/", {}, "https://origin.example/cdn",
         "ci", "s3cr@t", false, true},
        {"the address wins over the environment", "https://ci:a@origin.example", {"env", "b"}, "https://origin.example", "ci",
         "a", false, true},
        {"the environment when the address has none", "http://127.0.0.5:8080//", {"env", "b"}, "http://127.0.0.5:8080", "env",
         "b", true, false},
        {"no credentials anywhere", "http://localhost/", {}, "http://localhost", "", "", true, false},
        {"IPv6 loopback", "http://[::1]:9/root", {}, "http://[::1]:9/root", "", "", true, false},
        {"a name that only starts like a loopback address", "http://127.example.com/", {}, "http://127.example.com", "", "",
         false, false},
        {"a private network is not this machine", "http://10.0.0.1/", {}, "http://10.0.0.1", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto target = PublishTarget::Parse(c.url, c.environment);
        EXPECT_EQ(target.Shown(), c.shown);
        EXPECT_EQ(target.Credentials().user, c.user);
        EXPECT_EQ(target.Credentials().password, c.password);
        EXPECT_EQ(target.IsLoopback(), c.loopback);
        EXPECT_EQ(target.IsHttps(), c.https);
        EXPECT_EQ(target.Url("v2/a.txt"), std::string(c.shown) + "/v2/a.txt");
    }
}

TEST(PublishTargetTest, RefusesWhatIsNotAnOriginAddressWithoutShowingThePassword) {
    const struct {
        const char* label;
        const char* url;
        const char* message;
    } cases[] = {
        {"empty", "", "is not an absolute http:// or https:// address"},
        {"no scheme", "origin.example/cdn", "is not an absolute http:// or https:// address"},
        {"another scheme", "ftp://u:hunter22@origin.example/", "is not an http:// or https:// address"},
        {"a query", "http://u:hunter22@origin.example/?x=1", "must not have a query or fragment"},
        {"a fragment", "https://origin.example/#top", "must not have a query or fragment"},
        {"a space", "http://u:hunter22@origin example/", "contains a space or a control character"},
        {"a line break", "http://origin.example/\r\nX: y", "contains a space or a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            PublishTarget::Parse(c.url);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_EQ(message.find("hunter22"), std::string::npos) << message;
        }
    }
}

TEST(PublishTargetTest, APasswordCrossesANetworkOnlyEncryptedOrWhenAllowed) {
    const struct {
        const char* label;
        const char* url;
        bool allowInsecure;
        bool refused;
    } cases[] = {
        {"plain http to another machine", "http://u:p@origin.example/", false, true},
        {"plain http to another machine, allowed", "http://u:p@origin.example/", true, false},
        {"https", "https://u:p@origin.example/", false, false},
        {"plain http to this machine", "http://u:p@127.0.0.1:8080/", false, false},
        {"no password to protect", "http://origin.example/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto target = PublishTarget::Parse(c.url);
        if (c.refused) {
            EXPECT_THROW(target.CheckTransport(c.allowInsecure), std::runtime_error);
        } else {
            EXPECT_NO_THROW(target.CheckTransport(c.allowInsecure));
        }
    }
}

}  // namespace
