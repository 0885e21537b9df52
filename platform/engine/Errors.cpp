/*
 * Builds the texts of the engine's error kinds and turns caught exceptions into text for logs and
 * dialogs. Each constructor ends in Error, which stores the type name, finished message and place
 * as strings, so reading them later needs nothing from the throw site. The free functions at the
 * end accept foreign exceptions as well.
 */
#include "platform/engine/Errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Engine {
namespace {

std::string Place(const SourceLocation& where) {
    std::string file = where.file_name();
    // Keep the path from the repository root on, so texts do not depend on the build machine.
    for (const char* root : {"/platform/", "/framework/", "/fixmath/", "/update/", "/boot/", "/hotfix/", "/sdk/",
                             "/apps/", "/samples/", "/tests/"}) {
        // List order decides, not position in the path: "/x/platform/tests/a.cpp" matches
        // "/platform/" first and keeps "platform/tests/a.cpp". A path with none of these folders
        // stays whole.
        if (auto at = file.rfind(root); at != std::string::npos) {
            file = file.substr(at + 1);
            break;
        }
    }
    return file + ":" + std::to_string(where.line_number()) + " in " + where.function_name();
}

std::string WithParam(std::string message, const std::string& paramName) {
    if (!paramName.empty()) message += " (Parameter '" + paramName + "')";
    return message;
}

std::string Demangle(const char* name) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

Error::Error(std::string type, std::string message, SourceLocation where)
    : type_(std::move(type)), message_(std::move(message)), where_(Place(where)) {}

std::string Error::FullText() const { return type_ + ": " + message_ + "\n   at " + where_; }

ArgumentError::ArgumentError(std::string message, std::string paramName, SourceLocation where)
    : ArgumentError("ArgumentError", std::move(message), std::move(paramName), where) {}

// The base is initialised before paramName_, so WithParam still sees the name before it is moved
// away.
ArgumentError::ArgumentError(std::string type, std::string message, std::string paramName,
                             SourceLocation where)
    : Error(std::move(type), WithParam(std::move(message), paramName), where), paramName_(std::move(paramName)) {}

ArgumentNullError::ArgumentNullError(std::string paramName, SourceLocation where)
    : ArgumentError("ArgumentNullError", "Value cannot be null.", std::move(paramName), where) {}

// The name comes before the message here, the reverse of ArgumentError; both are strings, so the
// compiler does not notice a swap.
ArgumentNullError::ArgumentNullError(std::string paramName, std::string message, SourceLocation where)
    : ArgumentError("ArgumentNullError", std::move(message), std::move(paramName), where) {}

InvalidOperationError::InvalidOperationError(std::string message, SourceLocation where)
    : Error("InvalidOperationError", std::move(message), where) {}

KeyNotFoundError::KeyNotFoundError(std::string message, SourceLocation where)
    : Error("KeyNotFoundError", std::move(message), where) {}

ArithmeticError::ArithmeticError(std::string message, SourceLocation where)
    : Error("ArithmeticError", std::move(message), where) {}

// Lets derived kinds pass their own type name, which FullText then shows.
ArithmeticError::ArithmeticError(std::string type, std::string message, SourceLocation where)
    : Error(std::move(type), std::move(message), where) {}

OverflowError::OverflowError(std::string message, SourceLocation where)
    : ArithmeticError("OverflowError", std::move(message), where) {}

DivideByZeroError::DivideByZeroError(std::string message, SourceLocation where)
    : ArithmeticError("DivideByZeroError", std::move(message), where) {}

std::string ErrorText(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Error*>(&e)) return ours->FullText();
    // typeid on a polymorphic reference gives the thrown type, not std::exception.
    return Demangle(typeid(e).name()) + ": " + e.what();
}

std::string ErrorText(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the held exception gets a type to catch. A null pointer throws nothing
        // and ends at "unknown error", as a non-std exception does.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ErrorText(e);
    } catch (...) {
    }
    return "unknown error";
}

std::string ErrorMessage(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // For the engine's own kinds this is the message without type or place.
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace Engine
