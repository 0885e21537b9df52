/*
 * Exercises ConfigImport with handlers registered by the tests: argument checks and their order,
 * the passing of type, path and asset to the handler, and the bookkeeping of ImportingNum. An
 * import raises that count, hands the handler a done callback, and lowers the count when done is
 * first called or the handler throws. Handlers and count are reached through static calls and
 * outlive a test, so the counting tests compare with a value read at their start and the fixture
 * clears the handlers.
 */
#include "framework/ConfigImport.h"

#include <gtest/gtest.h>

#include "framework/rows/ItemConfig.h"
#include "platform/engine/Errors.h"

namespace {

using Core::ConfigImport;

class ConfigImportTest : public ::testing::Test {
protected:
    // Some handlers in these tests capture locals by reference; one left registered would refer to
    // a dead stack frame in the next test.
    void TearDown() override {
        ConfigImport::ImportConfigHandler() = nullptr;
        ConfigImport::ImportDirectTextHandler() = nullptr;
    }
};

TEST_F(ConfigImportTest, ChecksComeBeforeTheHandlerAndAreNotCounted) {
    const int before = ConfigImport::ImportingNum();
    try {
        // Neither the path nor the handler is valid here, and the path error wins.
        ConfigImport::ImportConfig<ItemConfig>("   ", nullptr);  // blanks fail the path check first
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "resourcePath");
        // rfind with position 0 tests for a prefix, so text after it does not matter.
        EXPECT_EQ(e.Message().rfind("A configuration resource path is required.", 0), 0u);
    }
    try {
        ConfigImport::ImportConfig<ItemConfig>("config/x", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Engine::InvalidOperationError& e) {
        EXPECT_EQ(e.Message(), "No configuration import handler has been registered.");
    }
    try {
        // Everything is wrong in this call, and each following one repairs one argument, which
        // shows the order path, asset, handler.
        ConfigImport::ImportDirectText("", nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentError& e) {
        EXPECT_EQ(e.Message().rfind("A text resource path is required.", 0), 0u);
    }
    try {
        ConfigImport::ImportDirectText("texts/a", nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Engine::ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "asset");
        EXPECT_EQ(e.Message().rfind("The imported text asset is missing: texts/a", 0), 0u);
    }
    try {
        ConfigImport::ImportDirectText("texts/a", std::make_shared<Core::TextResource>(), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Engine::InvalidOperationError& e) {
        EXPECT_EQ(e.Message(), "No direct-text import handler has been registered.");
    }
    // Rejected calls must leave the count alone, as no done callback was handed out that could
    // lower it again.
    EXPECT_EQ(ConfigImport::ImportingNum(), before);
}

// "Only white space" is the Unicode White_Space set: a full-width space is blank, a zero-width
// space is a character of the path (the handler check comes next).
TEST_F(ConfigImportTest, PathsOfUnicodeWhiteSpaceAreBlank) {
    struct Case {
        const char* label;
        const char* path;
        bool blank;
    };
    const Case cases[] = {
        {"ideographic space", "\u3000", true},
        {"no-break space and tab", " \u00A0\t", true},
        {"next line", "\u0085", true},
        {"zero-width space", "\u200B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        bool tableBlank = false, textBlank = false;
        // No handler is registered, so an accepted path still ends in InvalidOperationError; the
        // error type tells blank from accepted.
        try {
            ConfigImport::ImportConfig<ItemConfig>(c.path, nullptr);
        } catch (const Engine::ArgumentError&) {
            tableBlank = true;
        } catch (const Engine::InvalidOperationError&) {
        }
        try {
            // A real asset is passed so that an argument error can come from the path alone.
            ConfigImport::ImportDirectText(c.path, std::make_shared<Core::TextResource>(), nullptr);
        } catch (const Engine::ArgumentError&) {
            textBlank = true;
        } catch (const Engine::InvalidOperationError&) {
        }
        EXPECT_EQ(tableBlank, c.blank);
        EXPECT_EQ(textBlank, c.blank);
    }
}

TEST_F(ConfigImportTest, DoneRunsTheCallbackOnceAndLowersTheCountOnce) {
    const int before = ConfigImport::ImportingNum();
    const Core::RowType* seenType = nullptr;
    std::string seenPath;
    Core::CallBack<> kept;
    ConfigImport::ImportConfigHandler() = [&](const Core::RowType* type, const std::string& path, Core::CallBack<> done) {
        seenType = type;
        seenPath = path;
        // Keeping done past the handler's return leaves the import pending, which the count of
        // before + 1 shows.
        kept = std::move(done);  // called "a frame later"
    };
    int completed = 0;
    ConfigImport::ImportConfig<ItemConfig>("config/items", [&] { ++completed; });
    EXPECT_EQ(seenType, &Core::RowType::Of<ItemConfig>());
    EXPECT_EQ(seenPath, "config/items");
    EXPECT_EQ(ConfigImport::ImportingNum(), before + 1);
    kept();
    // A second call has no effect: without that guard completed would be 2 and the count before -
    // 1.
    kept();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(ConfigImport::ImportingNum(), before);

    // An empty completion callback is allowed; the count is still kept.
    ConfigImport::ImportConfigHandler() = [](const Core::RowType*, const std::string&, Core::CallBack<> done) { done(); };
    ConfigImport::ImportConfig<ItemConfig>("config/items", nullptr);
    EXPECT_EQ(ConfigImport::ImportingNum(), before);
}

TEST_F(ConfigImportTest, HandlerFailuresCorrectTheCountAndReachTheCaller) {
    const int before = ConfigImport::ImportingNum();
    int completed = 0;
    ConfigImport::ImportConfigHandler() = [](const Core::RowType*, const std::string&, Core::CallBack<>) {
        throw std::runtime_error("handler broke");
    };
    // The handler fails without calling done, so the count has to be lowered on the way out while
    // the callback stays uncalled.
    EXPECT_THROW(ConfigImport::ImportConfig<ItemConfig>("a", [&] { ++completed; }), std::runtime_error);
    EXPECT_EQ(ConfigImport::ImportingNum(), before);
    EXPECT_EQ(completed, 0);

    ConfigImport::ImportConfigHandler() = [](const Core::RowType*, const std::string&, Core::CallBack<> done) {
        // done has already lowered the count when the exception leaves; lowering it again would
        // give before - 1.
        done();
        throw std::runtime_error("after done");
    };
    EXPECT_THROW(ConfigImport::ImportConfig<ItemConfig>("a", [&] { ++completed; }), std::runtime_error);
    EXPECT_EQ(ConfigImport::ImportingNum(), before);
    EXPECT_EQ(completed, 1);
}

TEST_F(ConfigImportTest, DirectTextPassesTheHandlersResultOnce) {
    const int before = ConfigImport::ImportingNum();
    const auto asset = std::make_shared<Core::TextResource>(Core::TextResource{"Hello", "text"});
    Core::TextResourcePtr seen;
    ConfigImport::ImportDirectTextHandler() = [&](const std::string&, Core::TextResourcePtr a,
                                                  Core::CallBack<const Core::Object&> done) {
        seen = a;
        done(Core::Object(std::string("imported")));
        // Ignored, as done works once: results keeps just "imported".
        done(Core::Object(std::string("again")));
    };
    std::vector<std::string> results;
    ConfigImport::ImportDirectText("texts/hello", asset,
                                   [&](const Core::Object& r) { results.push_back(std::any_cast<std::string>(r)); });
    // Compares pointers: the handler receives the same asset object, not a copy.
    EXPECT_EQ(seen, asset);
    EXPECT_EQ(results, std::vector<std::string>{"imported"});
    EXPECT_EQ(ConfigImport::ImportingNum(), before);

    ConfigImport::ImportDirectTextHandler() = [](const std::string&, Core::TextResourcePtr, Core::CallBack<const Core::Object&>) {
        throw std::logic_error("no");
    };
    EXPECT_THROW(ConfigImport::ImportDirectText("texts/hello", asset, nullptr), std::logic_error);
    EXPECT_EQ(ConfigImport::ImportingNum(), before);
}

}  // namespace
