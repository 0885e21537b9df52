/*
 * Expands a composite format in one pass from left to right: literal text is copied, doubled
 * braces shrink to one, and each item is parsed, formatted by its argument and padded. The parsing
 * helpers take the position by reference and leave it on the first character they did not consume,
 * so they must run in the order of the item's grammar. Malformed input leaves by exception, so no
 * partial result is returned.
 */
#include "platform/text/CompositeFormat.h"

namespace Text {
namespace {

// The platform's own limits for the index and the alignment.
constexpr size_t kMaxIndex = 1000000;
constexpr size_t kMaxAlignment = 1000000;
// Bounds the whole result (many large alignments in one format).
constexpr size_t kMaxResult = 16u << 20;

[[noreturn]] void Malformed(const char* why) {
    throw FormatError(std::string("Input string was not in a correct format: ") + why);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpaces(std::string_view format, size_t& at) {
    while (at < format.size() && format[at] == ' ') ++at;
}

// One or more digits at `at`, at most `limit`.
size_t ReadNumber(std::string_view format, size_t& at, size_t limit, const char* missing, const char* tooLarge) {
    if (at >= format.size() || !IsDigit(format[at])) Malformed(missing);
    size_t value = 0;
    while (at < format.size() && IsDigit(format[at])) {
        value = value * 10 + static_cast<size_t>(format[at++] - '0');
        // Checked after each digit, so the value never passes limit * 10 + 9 and a long run of
        // digits cannot overflow.
        if (value > limit) Malformed(tooLarge);
    }
    return value;
}

struct Item {
    size_t index = 0;
    long alignment = 0;  // negative: pad on the right
    // A view into the parsed format, so an Item must not outlive that text.
    std::string_view formatString;
    size_t end = 0;  // just after the closing "}"
};

// The format item whose "{" is at `open`.
Item ParseItem(std::string_view format, size_t open) {
    Item item;
    size_t at = open + 1;
    item.index = ReadNumber(format, at, kMaxIndex, "missing index.", "index too large.");
    SkipSpaces(format, at);
    if (at < format.size() && format[at] == ',') {
        ++at;
        SkipSpaces(format, at);
        // For "{0,-5}" the sign sets `left`, the width reads as 5, the alignment becomes -5 and
        // `end` is 6.
        const bool left = at < format.size() && format[at] == '-';
        if (left) ++at;
        const size_t width = ReadNumber(format, at, kMaxAlignment, "bad alignment.", "alignment too large.");
        item.alignment = left ? -static_cast<long>(width) : static_cast<long>(width);
        SkipSpaces(format, at);
    }
    if (at < format.size() && format[at] == ':') {
        const size_t start = ++at;
        while (at < format.size() && format[at] != '}') {
            if (format[at] == '{') Malformed("'{' in a format string.");
            ++at;
        }
        item.formatString = format.substr(start, at - start);
    }
    if (at >= format.size() || format[at] != '}') Malformed("unclosed '{'.");
    item.end = at + 1;
    return item;
}

// Characters as the platform counts them: UTF-16 code units.
size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) add nothing; a lead byte from 0xF0 starts a four-byte
        // character, which takes a surrogate pair in UTF-16.
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

void AppendAligned(std::string& out, const std::string& piece, long alignment) {
    const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    const size_t length = Utf16Length(piece);
    // Compared before subtracting because the unsigned difference would wrap. A piece longer than
    // the width is kept whole.
    const size_t pad = width > length ? width - length : 0;
    if (alignment > 0) out.append(pad, ' ');
    out += piece;
    if (alignment < 0) out.append(pad, ' ');
}

}  // namespace

std::string CompositeFormat::Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t at = 0;
    while (at < format.size()) {
        const size_t brace = format.find_first_of("{}", at);
        out.append(format.substr(at, brace == std::string_view::npos ? std::string_view::npos : brace - at));
        if (brace == std::string_view::npos) break;
        const char c = format[brace];
        // Tested before item parsing, so "{{0}" yields "{0" and then fails on its lone "}".
        if (brace + 1 < format.size() && format[brace + 1] == c) {
            out.push_back(c);
            at = brace + 2;
            continue;
        }
        if (c == '}') Malformed("unmatched '}'.");
        const Item item = ParseItem(format, brace);
        if (item.index >= args.size()) throw FormatError("Index (zero based) must be less than the size of the argument list.");
        AppendAligned(out, args[item.index].Format(item.formatString), item.alignment);
        // Checking after each item stops a run of wide alignments early: with one-digit arguments
        // at width 1000000, the seventeenth item throws.
        if (out.size() > kMaxResult) Malformed("result too long.");
        at = item.end;
    }
    return out;
}

}  // namespace Text
