#pragma once
// Composite formatting as the game's texts are written for it: format items
// "{index[,alignment][:formatString]}" replaced by the arguments, "{{" and "}}" for literal braces.
//
//   Text::CompositeFormat::Format("第{0}层", 3);                      // "第3层"
//   Text::CompositeFormat::Format("{0,5}|{0,-5}|", 7);                // "    7|7    |"
//   Text::CompositeFormat::Format("{0:F2} {0:N0} {1:P1}", 1234.5678, 0.1234);
//                                                                     // "1234.57 1,235 12.3 %"
//
// The index is one or more digits right after "{"; spaces may follow it and the alignment. A
// positive alignment pads with spaces on the left, a negative one on the right, counting UTF-16
// code units as the platform does (one per character, two beyond U+FFFF). The format string runs
// to the first "}" and may hold no "{"; what it means depends on the argument (FormatArg,
// NumberFormat).
//
// A malformed format throws FormatError: a lone "{" or "}", an item without an index, a bad
// alignment, an index beyond the arguments, a format string the argument rejects ("{0:D2}" of a
// double). So do an index or alignment above 1,000,000, a precision above 10,000 and a result
// above 16 MiB, so that a hostile language file cannot exhaust memory. Callers that must never
// fail (Lang::Get) catch it and use the format unchanged.

#include <array>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/FormatArg.h"
#include "platform/text/FormatError.h"

namespace Text {

// Arguments gathered at run time.
using FormatArgs = std::vector<FormatArg>;

class CompositeFormat final {
public:
    CompositeFormat() = delete;

    static std::string Format(std::string_view format, std::span<const FormatArg> args);

    template <typename... Args>
        requires((!std::ranges::range<Args> || std::convertible_to<const Args&, std::string_view>) && ...)
    static std::string Format(std::string_view format, const Args&... values) {
        const std::array<FormatArg, sizeof...(Args)> args{FormatArg(values)...};
        return Format(format, std::span<const FormatArg>(args));
    }
};

}  // namespace Text
