#pragma once
// Composite formatting: "{index[,alignment][:specifier]}" placeholders over fmt's dynamic
// argument store, with "{{" and "}}" standing for literal braces.
//
//   fmt::dynamic_format_arg_store<fmt::format_context> args;
//   args.push_back(3);
//   Text::CompositeFormat::Format("第{0}层", args);          // "第3层"
//   Text::CompositeFormat::Format("{0,5}|{0:04}", args);    // "    3|0003"
//
// The specifier uses fmt's syntax (so "{0:.2f}", not "{0:F2}"). A positive alignment pads on the
// left, a negative one on the right, counting code points. Widths and precisions above 10000 and
// results above 16 MiB count as malformed, so hostile formats cannot exhaust memory. A malformed
// format throws FormatError;
// callers that must never fail (Lang::Get) catch it and use the format unchanged.

#include <fmt/args.h>
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "platform/text/FormatError.h"

namespace Text {

using FormatArgs = fmt::dynamic_format_arg_store<fmt::format_context>;

class CompositeFormat final {
public:
    CompositeFormat() = delete;

    // `argCount` is the number of arguments pushed into `args` (fmt's store does not expose it).
    static std::string Format(std::string_view format, const FormatArgs& args, size_t argCount);

    template <typename... Args>
    static std::string Format(std::string_view format, const Args&... values) {
        FormatArgs args;
        (args.push_back(values), ...);
        return Format(format, args, sizeof...(Args));
    }
};

}  // namespace Text
