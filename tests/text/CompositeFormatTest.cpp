#include "platform/text/CompositeFormat.h"

#include <gtest/gtest.h>

namespace {

using Text::CompositeFormat;

TEST(CompositeFormat, PlacesArgumentsByIndex) {
    struct Case {
        const char* label;
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "第{0}层", "第7层"},
        {"reordered and repeated", "{1}-{0}-{1}", "x-7-x"},
        {"escaped braces", "{{{0}}}", "{7}"},
        {"right alignment", "[{0,4}]", "[   7]"},
        {"left alignment", "[{1,-3}]", "[x  ]"},
        {"fmt specifier", "{0:03}", "007"},
        {"alignment counts code points", "[{2,3}]", "[ 中文]"},
        {"no placeholders", "abc", "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompositeFormat::Format(c.format, 7, "x", "中文"), c.expected) << c.label;
}

TEST(CompositeFormat, MalformedFormatsThrowFormatError) {
    const char* bad[] = {"{0", "{", "}", "a}b", "{}", "{x}", "{3}", "{0,}", "{0:q}", "{0:{1}}"};
    for (const char* format : bad) EXPECT_THROW(CompositeFormat::Format(format, 1, 2), Text::FormatError) << format;
}

TEST(CompositeFormat, HugeWidthsAreRejectedNotAllocated) {
    EXPECT_THROW(CompositeFormat::Format("{0:99999999}", 1), Text::FormatError);
    EXPECT_THROW(CompositeFormat::Format("{0:.99999999f}", 1.0), Text::FormatError);
    EXPECT_EQ(CompositeFormat::Format("{0:5}", 1), "    1");
}

TEST(CompositeFormat, FloatsUseTheShortestForm) {
    EXPECT_EQ(CompositeFormat::Format("{0}", 0.5), "0.5");
    EXPECT_EQ(CompositeFormat::Format("{0:.2f}", 2.0), "2.00");
}

}  // namespace
