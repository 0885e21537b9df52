#pragma once
// Finds where JSON text stops being well formed, for error messages only. Iterative (an explicit
// stack), linear in the input, so any bytes end quickly.

#include <cstddef>
#include <string_view>

namespace Text::detail {

struct JsonPlace {
    bool found = false;
    int line = 0;
    int column = 0;
};

// The 1-based line and column of the first syntax fault of `text`, if it has one.
JsonPlace LocateJsonFault(std::string_view text);

}  // namespace Text::detail
