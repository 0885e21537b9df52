#pragma once
// Raised by CompositeFormat for a malformed format: unbalanced braces, a placeholder without an
// index, an index beyond the arguments, or a format specifier that the argument rejects.

#include <stdexcept>
#include <string>

namespace Text {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Text
