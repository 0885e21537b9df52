#include "platform/text/CompositeFormat.h"


namespace Text {
namespace {

size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Widths and precisions inside a specifier go to fmt, which would pad to any size asked; game
// texts never need more than this, and bad input must not cost gigabytes.
constexpr size_t MaxSpecNumber = 10000;
// Bounds the whole result for the same reason (many large alignments in one format).
constexpr size_t MaxResult = 16u << 20;

bool SpecNumbersInRange(const std::string& spec) {
    size_t value = 0;
    bool inNumber = false;
    for (char c : spec) {
        if (IsDigit(c)) {
            value = inNumber ? value * 10 + static_cast<size_t>(c - '0') : static_cast<size_t>(c - '0');
            inNumber = true;
            if (value > MaxSpecNumber) return false;
        } else {
            inNumber = false;
        }
    }
    return true;
}

}  // namespace

std::string CompositeFormat::Format(std::string_view format, const FormatArgs& args, size_t argCount) {
    std::string out;
    out.reserve(format.size() + 16);
    std::string spec;
    size_t i = 0;
    const size_t n = format.size();
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            throw FormatError("Input string was not in a correct format: unmatched '}'.");
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        ++i;
        // Index: one or more digits, nothing else.
        if (i >= n || !IsDigit(format[i])) throw FormatError("Input string was not in a correct format: missing index.");
        size_t index = 0;
        while (i < n && IsDigit(format[i])) {
            index = index * 10 + static_cast<size_t>(format[i] - '0');
            if (index > 1000000) throw FormatError("Input string was not in a correct format: index too large.");
            ++i;
        }
        while (i < n && format[i] == ' ') ++i;
        long width = 0;
        bool left = false;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= n || !IsDigit(format[i])) throw FormatError("Input string was not in a correct format: bad alignment.");
            while (i < n && IsDigit(format[i])) {
                width = width * 10 + (format[i] - '0');
                if (width > 1000000) throw FormatError("Input string was not in a correct format: alignment too large.");
                ++i;
            }
            while (i < n && format[i] == ' ') ++i;
        }
        spec.clear();
        if (i < n && format[i] == ':') {
            ++i;
            while (i < n && format[i] != '}') {
                if (format[i] == '{') throw FormatError("Input string was not in a correct format: '{' in a specifier.");
                spec.push_back(format[i++]);
            }
        }
        if (i >= n || format[i] != '}') throw FormatError("Input string was not in a correct format: unclosed '{'.");
        ++i;
        if (index >= argCount) throw FormatError("Index (zero based) must be less than the size of the argument list.");
        if (!SpecNumbersInRange(spec))
            throw FormatError("Input string was not in a correct format: width or precision too large.");

        std::string one;
        one.reserve(spec.size() + 16);
        one.push_back('{');
        one.append(std::to_string(index));
        if (!spec.empty()) {
            one.push_back(':');
            one.append(spec);
        }
        one.push_back('}');
        std::string piece;
        try {
            piece = fmt::vformat(one, fmt::format_args(args));
        } catch (const fmt::format_error& e) {
            throw FormatError(std::string("Input string was not in a correct format: ") + e.what());
        }
        const size_t len = CodePoints(piece);
        const size_t pad = static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0;
        if (!left) out.append(pad, ' ');
        out += piece;
        if (left) out.append(pad, ' ');
        if (out.size() > MaxResult) throw FormatError("Input string was not in a correct format: result too long.");
    }
    return out;
}

}  // namespace Text
