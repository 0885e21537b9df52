#pragma once
// Malformed JSON text, or a JSON token that cannot be converted to the asked type.
//
// what() is the parser's message followed by " (line L, column C)" when the place of the fault
// was found, so a table author can go straight to the broken line. Line and column are 1-based
// (the column counts code points); both are 0 when unknown.

#include <stdexcept>
#include <string>

namespace Text {

class JsonError : public std::runtime_error {
public:
    explicit JsonError(const std::string& message, int line = 0, int column = 0)
        : std::runtime_error(line > 0 ? message + " (line " + std::to_string(line) + ", column " +
                                            std::to_string(column) + ")"
                                      : message),
          line_(line),
          column_(column) {}

    int Line() const noexcept { return line_; }
    int Column() const noexcept { return column_; }

private:
    int line_;
    int column_;
};

}  // namespace Text
