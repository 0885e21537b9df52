#pragma once
// Custom numeric format strings ("#,##0.00", "0.0E+00", "0;(0);zero"): the renderer behind
// NumberFormat for any format that is not one letter with an optional precision.

#include <string>
#include <string_view>

#include "platform/text/detail/DecimalDigits.h"

namespace Text::detail {

// `value` (finite) formatted by the custom format `format`; see NumberFormat.h for the rules.
// Never throws for any format text: every character that is not special is copied.
std::string FormatCustom(const NumberValue& value, std::string_view format);

}  // namespace Text::detail
