/*
 * Turns the stored value into text by visiting the variant with Formatter.
 */
#include "platform/text/FormatArg.h"

#include "platform/text/NumberFormat.h"

namespace Text {
namespace {

struct Formatter {
    std::string_view formatString;

    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(bool flag) const { return flag ? "True" : "False"; }
    // The plain overloads win for strings and flags; numeric alternatives land here with their
    // stored width.
    template <class Number>
    std::string operator()(Number value) const {
        return NumberFormat::Format(value, formatString);
    }
};

}  // namespace

std::string FormatArg::Format(std::string_view formatString) const { return std::visit(Formatter{formatString}, value_); }

}  // namespace Text
