#pragma once
// The error kinds that framework services and fixed-point types raise.
//
// Every kind records where it was thrown (a SourceLocation filled by the default argument),
// so the full text of an error names its type, its message and that place:
//
//   throw Engine::ArgumentError("Value must be positive", "count");
//   ...
//   catch (const std::exception& e) { Engine::Log::Error(Engine::ErrorText(e)); }
//
// Use ErrorText() for any std::exception: it gives the full text for our kinds and
// "<type>: <what>" for foreign ones. Message() alone is what dialogs show.

#include <stdexcept>
#include <string>

namespace Engine {

// Where an error was thrown. Our own type rather than SourceLocation, which the clang of
// our toolchain cannot provide with this standard library; both compilers have the builtins.
struct SourceLocation {
    const char* file = "";
    unsigned line = 0;
    const char* function = "";

    static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                            const char* function = __builtin_FUNCTION()) noexcept {
        return SourceLocation{file, line, function};
    }
    const char* file_name() const noexcept { return file; }
    unsigned line_number() const noexcept { return line; }
    const char* function_name() const noexcept { return function; }
};

class Error : public std::exception {
public:
    Error(std::string type, std::string message, SourceLocation where);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Type() const noexcept { return type_; }
    const std::string& Message() const noexcept { return message_; }
    // "file:line in function".
    const std::string& Where() const noexcept { return where_; }
    // "Type: message\n   at file:line in function".
    virtual std::string FullText() const;

private:
    std::string type_;
    std::string message_;
    std::string where_;
};

// A bad argument. The message ends with " (Parameter 'name')" when a name is given.
class ArgumentError : public Error {
public:
    explicit ArgumentError(std::string message, std::string paramName = {},
                           SourceLocation where = SourceLocation::current());
    const std::string& ParamName() const noexcept { return paramName_; }

protected:
    ArgumentError(std::string type, std::string message, std::string paramName, SourceLocation where);

private:
    std::string paramName_;
};

// A required argument that was absent. Message: "Value cannot be null. (Parameter 'name')".
class ArgumentNullError : public ArgumentError {
public:
    explicit ArgumentNullError(std::string paramName,
                               SourceLocation where = SourceLocation::current());
    ArgumentNullError(std::string paramName, std::string message,
                      SourceLocation where = SourceLocation::current());
};

class InvalidOperationError : public Error {
public:
    explicit InvalidOperationError(std::string message,
                                   SourceLocation where = SourceLocation::current());
};

class KeyNotFoundError : public Error {
public:
    explicit KeyNotFoundError(std::string message,
                              SourceLocation where = SourceLocation::current());
};

class ArithmeticError : public Error {
public:
    explicit ArithmeticError(std::string message,
                             SourceLocation where = SourceLocation::current());

protected:
    ArithmeticError(std::string type, std::string message, SourceLocation where);
};

class OverflowError : public ArithmeticError {
public:
    explicit OverflowError(std::string message = "Arithmetic operation resulted in an overflow.",
                           SourceLocation where = SourceLocation::current());
};

class DivideByZeroError : public ArithmeticError {
public:
    explicit DivideByZeroError(std::string message = "Attempted to divide by zero.",
                               SourceLocation where = SourceLocation::current());
};

// Full text of any exception: Error::FullText() for our kinds, "<demangled type>: <what>" otherwise.
std::string ErrorText(const std::exception& e);
// Full text of the exception held by `error` ("unknown error" for a non-std exception).
std::string ErrorText(const std::exception_ptr& error);
// The message alone (what() for foreign kinds).
std::string ErrorMessage(const std::exception_ptr& error);

}  // namespace Engine
