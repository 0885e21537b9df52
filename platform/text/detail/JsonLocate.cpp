/*
 * Finds where a text stops being well-formed JSON and reports the place as a line and a column. A
 * single forward pass reads the text without building any values. Its reading methods share one
 * position and, on failure, return false with that position left at the fault, so no separate
 * error record is passed around. LocateJsonFault then walks the text again up to that offset to
 * count lines and columns.
 */
#include "platform/text/detail/JsonLocate.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace Text::detail {
namespace {

// Good for one Run: the position starts at 0 and is not reset.
class Scanner {
public:
    explicit Scanner(std::string_view t) : t_(t) {}

    // Offset of the first fault, or npos when the text is well formed.
    size_t Run() {
        SkipSpace();
        // A text that ends too early yields its size, which differs from npos; an empty text
        // yields 0.
        if (!Value()) return pos_;
        SkipSpace();
        return pos_ < t_.size() ? pos_ : std::string_view::npos;
    }

private:
    // The First states still accept an immediate closing bracket; the Next states follow a value
    // and need a comma or the closing bracket.
    enum class Frame { ArrayFirst, ArrayNext, ObjectFirst, ObjectNext };

    void SkipSpace() {
        while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' || t_[pos_] == '\r')) ++pos_;
    }
    bool Eat(char c) {
        SkipSpace();
        if (pos_ < t_.size() && t_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Peek(char c) {
        SkipSpace();
        return pos_ < t_.size() && t_[pos_] == c;
    }
    bool Literal(const char* word) {
        const size_t n = std::strlen(word);
        // A misspelt word leaves the position at its first letter, so "trux" is reported at the
        // "t".
        if (t_.substr(pos_, n) != word) return false;
        pos_ += n;
        return true;
    }
    bool String() {
        if (pos_ >= t_.size() || t_[pos_] != '"') return false;
        ++pos_;
        while (pos_ < t_.size()) {
            const unsigned char c = static_cast<unsigned char>(t_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++pos_;
                if (pos_ >= t_.size()) return false;
                const char e = t_[pos_];
                if (e == 'u') {
                    for (int i = 1; i <= 4; ++i) {
                        if (pos_ + i >= t_.size() || !std::isxdigit(static_cast<unsigned char>(t_[pos_ + i]))) {
                            pos_ += i;
                            return false;
                        }
                    }
                    // Stops on the last hex digit; the shared step below moves past it.
                    pos_ += 4;
                } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
                    return false;
                }
            }
            ++pos_;
        }
        // An unclosed string is reported at the end of the text, not at its opening quote.
        return false;
    }
    bool Digits() {
        const size_t start = pos_;
        while (pos_ < t_.size() && t_[pos_] >= '0' && t_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }
    bool Number() {
        if (pos_ < t_.size() && t_[pos_] == '-') ++pos_;
        // A leading zero ends the integer part, so "01" reads as 0 and the caller then finds the
        // fault at the "1", offset 1.
        if (pos_ < t_.size() && t_[pos_] == '0') {
            ++pos_;
        } else if (!Digits()) {
            return false;
        }
        if (pos_ < t_.size() && t_[pos_] == '.') {
            ++pos_;
            if (!Digits()) return false;
        }
        if (pos_ < t_.size() && (t_[pos_] == 'e' || t_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < t_.size() && (t_[pos_] == '+' || t_[pos_] == '-')) ++pos_;
            if (!Digits()) return false;
        }
        return true;
    }
    bool Scalar() {
        if (pos_ >= t_.size()) return false;
        const char c = t_[pos_];
        if (c == '"') return String();
        if (c == 't') return Literal("true");
        if (c == 'f') return Literal("false");
        if (c == 'n') return Literal("null");
        // Any other character, such as a stray "]", is refused here without moving, so the fault
        // points at it.
        return Number();
    }
    // A value, with containers walked on an explicit stack.
    bool Value() {
        // Nesting depth uses heap memory rather than the call stack. Each outer round opens a
        // container or reads a scalar; the inner loop then closes finished containers and stops
        // where the next value is due.
        std::vector<Frame> stack;
        for (;;) {
            SkipSpace();
            if (pos_ < t_.size() && t_[pos_] == '[') {
                ++pos_;
                stack.push_back(Frame::ArrayFirst);
            } else if (pos_ < t_.size() && t_[pos_] == '{') {
                ++pos_;
                stack.push_back(Frame::ObjectFirst);
            } else if (!Scalar()) {
                return false;
            } else if (stack.empty()) {
                return true;
            }
            // Close containers and find the next value to read.
            for (;;) {
                if (stack.empty()) return true;
                Frame& top = stack.back();
                if (top == Frame::ArrayFirst) {
                    if (Eat(']')) {
                        stack.pop_back();
                        continue;
                    }
                    // Changed before the first value is read, so that the next visit to this frame
                    // expects a comma or "]".
                    top = Frame::ArrayNext;
                    break;
                }
                if (top == Frame::ObjectFirst) {
                    if (Eat('}')) {
                        stack.pop_back();
                        continue;
                    }
                    top = Frame::ObjectNext;
                    if (!Member()) return false;
                    break;
                }
                if (top == Frame::ArrayNext) {
                    if (Eat(']')) {
                        stack.pop_back();
                        continue;
                    }
                    // After a comma the outer loop demands a value, so "[1,]" fails at the "]",
                    // offset 3.
                    if (!Eat(',')) return false;
                    break;
                }
                if (Eat('}')) {
                    stack.pop_back();
                    continue;
                }
                if (!Eat(',')) return false;
                // A comma must be followed by another key, so "{"a":1,}" fails at the "}".
                if (!Member()) return false;
                break;
            }
            // ArrayFirst frames that just turned ArrayNext already sit before their first value.
        }
    }
    bool Member() {
        SkipSpace();
        if (!String()) return false;
        // Leaves the position just after the colon; the outer loop reads the member's value.
        return Eat(':');
    }

    std::string_view t_;
    size_t pos_ = 0;
};

}  // namespace

JsonPlace LocateJsonFault(std::string_view text) {
    Scanner scanner(text);
    const size_t at = scanner.Run();
    JsonPlace place;
    if (at == std::string_view::npos) return place;
    place.found = true;
    place.line = 1;
    place.column = 1;
    const size_t end = at < text.size() ? at : text.size();
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++place.column;
        }
    }
    return place;
}

}  // namespace Text::detail
