#include "platform/text/detail/CustomNumberFormat.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Text::detail {
namespace {

constexpr std::string_view kPerMille = "\u2030";
// The platform prints at most ten exponent digits however many zeros follow the "E".
constexpr int kMaxExponentDigits = 10;

// A custom format, read once: its characters turned into tokens, and the counts that decide the
// rounding and the digits every placeholder shows.
struct Token {
    enum class Kind { Digit, DecimalPoint, Comma, Percent, PerMille, Literal, Exponent } kind;
    std::string_view text;  // Literal: the text; Exponent: "E" or "e"
    bool plusSign = false;  // Exponent: "E+0" always shows the sign
    int minDigits = 0;      // Exponent
};

struct Layout {
    std::vector<Token> tokens;
    int placeholders = 0;         // "0" and "#"
    int integerPlaceholders = 0;  // those before the first "."
    int minIntegerDigits = 0;     // from the first "0" before the point to the point
    int minFractionDigits = 0;    // from the point to the last "0" after it
    int scaleShift = 0;           // powers of ten: +2 per "%", +3 per "‰", -3 per scaling ","
    bool grouped = false;
    bool scientific = false;
};

size_t Utf8Length(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - at);
}

// The end of the quoted text or escape that starts at `at`, or at + 1 for any other character.
size_t SkipQuotedOrEscaped(std::string_view format, size_t at) {
    const char c = format[at];
    if (c == '\\') return at + 1 < format.size() ? at + 1 + Utf8Length(format, at + 1) : at + 1;
    if (c == '\'' || c == '"') {
        const size_t close = format.find(c, at + 1);
        return close == std::string_view::npos ? format.size() : close + 1;
    }
    return at + 1;
}

// Up to three sections split at ";" outside quotes and escapes; text after a third ";" is ignored.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    size_t at = 0;
    while (at < format.size() && sections.size() < 2) {
        if (format[at] == ';') {
            sections.push_back(format.substr(start, at - start));
            start = ++at;
        } else {
            at = SkipQuotedOrEscaped(format, at);
        }
    }
    while (at < format.size() && format[at] != ';') at = SkipQuotedOrEscaped(format, at);
    sections.push_back(format.substr(start, at - start));
    return sections;
}

// Section `wanted` (1 negative, 2 zero), or the first one when that section is absent or empty.
size_t SectionFor(const std::vector<std::string_view>& sections, size_t wanted) {
    return wanted < sections.size() && !sections[wanted].empty() ? wanted : 0;
}

// "E0", "E+0", "E-0" (any number of zeros): the exponent token and the length it spans, or 0.
size_t ReadExponent(std::string_view section, size_t at, Token& token) {
    size_t next = at + 1;
    bool plus = false;
    if (next + 1 < section.size() && (section[next] == '+' || section[next] == '-') && section[next + 1] == '0') {
        plus = section[next] == '+';
        ++next;
    }
    if (next >= section.size() || section[next] != '0') return 0;
    const size_t zerosStart = next;
    while (next < section.size() && section[next] == '0') ++next;
    token = {Token::Kind::Exponent, section.substr(at, 1), plus,
             static_cast<int>(std::min<size_t>(next - zerosStart, kMaxExponentDigits))};
    return next - at;
}

// Runs of "," count by the placeholder position they follow: the run right before the point
// divides by 1000 per comma; any other run asks for group separators.
struct Commas {
    int position = -1;
    int run = 0;
    bool grouped = false;

    void Add(int placeholdersSoFar) {
        if (placeholdersSoFar == position) {
            ++run;
            return;
        }
        if (position >= 0) grouped = true;
        position = placeholdersSoFar;
        run = 1;
    }
};

// The token for the character at `at`, stepping `at` past it. Counting is left to Analyse.
Token ReadToken(std::string_view section, size_t& at, bool& exponentSeen) {
    const char c = section[at];
    if (c == '0' || c == '#') return {Token::Kind::Digit, section.substr(at++, 1)};
    if (c == '.') return {Token::Kind::DecimalPoint, section.substr(at++, 1)};
    if (c == '%') return {Token::Kind::Percent, section.substr(at++, 1)};
    if (section.substr(at, kPerMille.size()) == kPerMille) {
        at += kPerMille.size();
        return {Token::Kind::PerMille, kPerMille};
    }
    if (c == ',') return {Token::Kind::Comma, section.substr(at++, 1)};
    if (c == '\\' || c == '\'' || c == '"') {
        // An escape stands for the character after it; a quote runs to its twin or to the end.
        const size_t end = SkipQuotedOrEscaped(section, at);
        const bool closedQuote = c != '\\' && end > at + 1 && section[end - 1] == c;
        const std::string_view text = section.substr(at + 1, end - (at + 1) - (closedQuote ? 1 : 0));
        at = end;
        return {Token::Kind::Literal, text};
    }
    if (c == 'E' || c == 'e') {
        Token exponent{Token::Kind::Exponent, {}};
        if (const size_t length = ReadExponent(section, at, exponent)) {
            // Only the first exponent pattern is one; later ones are printed as they are written.
            const bool first = !exponentSeen;
            exponentSeen = true;
            const std::string_view text = section.substr(at, length);
            at += length;
            return first ? exponent : Token{Token::Kind::Literal, text};
        }
    }
    const size_t length = Utf8Length(section, at);
    const std::string_view text = section.substr(at, length);
    at += length;
    return {Token::Kind::Literal, text};
}

Layout Analyse(std::string_view section) {
    Layout layout;
    Commas commas;
    bool pointSeen = false;
    bool exponentSeen = false;
    int firstZero = -1;
    int lastZeroEnd = 0;
    for (size_t at = 0; at < section.size();) {
        const Token token = ReadToken(section, at, exponentSeen);
        switch (token.kind) {
            case Token::Kind::Digit:
                if (token.text == "0") {
                    if (firstZero < 0) firstZero = layout.placeholders;
                    lastZeroEnd = layout.placeholders + 1;
                }
                ++layout.placeholders;
                break;
            case Token::Kind::DecimalPoint:
                if (!pointSeen) layout.integerPlaceholders = layout.placeholders;
                pointSeen = true;
                break;
            case Token::Kind::Comma:
                if (layout.placeholders > 0 && !pointSeen) commas.Add(layout.placeholders);
                break;
            case Token::Kind::Percent: layout.scaleShift += 2; break;
            case Token::Kind::PerMille: layout.scaleShift += 3; break;
            case Token::Kind::Exponent: layout.scientific = true; break;
            case Token::Kind::Literal: break;
        }
        layout.tokens.push_back(token);
    }
    const int point = pointSeen ? layout.integerPlaceholders : layout.placeholders;
    layout.integerPlaceholders = point;
    if (commas.position == point) layout.scaleShift -= 3 * commas.run;
    layout.grouped = commas.grouped || (commas.position >= 0 && commas.position != point);
    layout.minIntegerDigits = firstZero >= 0 && firstZero < point ? point - firstZero : 0;
    layout.minFractionDigits = std::max(lastZeroEnd - point, 0);
    return layout;
}

// The digits every placeholder shows: the integer part (already padded to the zeros the format
// asks for) and the fraction part (leading zeros included, no trailing ones), and the exponent.
struct Parts {
    std::string integer;
    std::string fraction;
    int exponent = 0;
};

Parts SplitDigits(const Layout& layout, const DecimalDigits& number) {
    Parts parts;
    const std::string& d = number.digits;
    // Scientific: exactly as many integer digits as integer placeholders, the exponent takes up
    // the rest. Fixed: the integer digits of the value, none below one.
    const int integerCount = layout.scientific ? layout.integerPlaceholders : std::max(number.scale, 0);
    if (layout.scientific && !number.IsZero()) parts.exponent = number.scale - layout.integerPlaceholders;
    const size_t taken = std::min(d.size(), static_cast<size_t>(integerCount));
    parts.integer.assign(d, 0, taken);
    parts.integer.append(static_cast<size_t>(integerCount) - taken, '0');
    if (static_cast<int>(parts.integer.size()) < layout.minIntegerDigits)
        parts.integer.insert(0, static_cast<size_t>(layout.minIntegerDigits) - parts.integer.size(), '0');
    if (!layout.scientific && number.scale < 0 && !number.IsZero())
        parts.fraction.assign(static_cast<size_t>(-number.scale), '0');
    parts.fraction.append(d, taken);
    return parts;
}

// Writes the section's tokens with the digits in place. Integer digits fill the integer
// placeholders from the right; digits beyond them all go where the first placeholder (or the
// point) stands. A fraction placeholder shows the next digit, else "0" up to the last "0".
class Renderer {
public:
    Renderer(const Layout& layout, Parts parts) : layout_(layout), parts_(std::move(parts)) {}

    std::string Run(bool negativeSign) {
        if (negativeSign) out_.push_back('-');
        for (const Token& token : layout_.tokens) Write(token);
        return std::move(out_);
    }

private:
    void Write(const Token& token) {
        switch (token.kind) {
            case Token::Kind::Digit: return pointSeen_ ? WriteFractionDigit() : WriteIntegerDigit();
            case Token::Kind::DecimalPoint: return WritePoint();
            case Token::Kind::Comma: return;
            case Token::Kind::Percent: out_.push_back('%'); return;
            case Token::Kind::PerMille:
            case Token::Kind::Literal: out_.append(token.text); return;
            case Token::Kind::Exponent:
                AppendExponent(out_, parts_.exponent, token.text[0], std::max(token.minDigits, 1), token.plusSign);
                return;
        }
    }

    void WriteIntegerDigit() {
        WriteSurplus();
        const size_t length = parts_.integer.size();
        const size_t position = static_cast<size_t>(layout_.integerPlaceholders - integerSeen_++);
        if (position <= length) WriteIntegerChar(length - position);
    }

    void WriteSurplus() {
        if (surplusWritten_) return;
        surplusWritten_ = true;
        const size_t length = parts_.integer.size();
        const auto placeholders = static_cast<size_t>(layout_.integerPlaceholders);
        for (size_t i = 0; i + placeholders < length; ++i) WriteIntegerChar(i);
    }

    void WriteIntegerChar(size_t index) {
        out_.push_back(parts_.integer[index]);
        const size_t left = parts_.integer.size() - 1 - index;
        if (layout_.grouped && left > 0 && left % 3 == 0) out_.push_back(',');
    }

    void WritePoint() {
        if (pointSeen_) return;  // only the first point counts
        WriteSurplus();
        pointSeen_ = true;
        const bool fractionShown =
            layout_.placeholders > layout_.integerPlaceholders && !parts_.fraction.empty();
        if (layout_.minFractionDigits > 0 || fractionShown) out_.push_back('.');
    }

    void WriteFractionDigit() {
        const size_t k = fractionSeen_++;
        if (k < parts_.fraction.size()) {
            out_.push_back(parts_.fraction[k]);
        } else if (static_cast<int>(k) < layout_.minFractionDigits) {
            out_.push_back('0');
        }
    }

    const Layout& layout_;
    Parts parts_;
    std::string out_;
    int integerSeen_ = 0;
    size_t fractionSeen_ = 0;
    bool pointSeen_ = false;
    bool surplusWritten_ = false;
};

}  // namespace

std::string FormatCustom(const NumberValue& value, std::string_view format) {
    const std::vector<std::string_view> sections = SplitSections(format);
    DecimalDigits number = value.CustomStart();
    size_t section = SectionFor(sections, number.IsZero() ? 2 : value.IsNegative() ? 1 : 0);
    Layout layout = Analyse(sections[section]);
    if (!number.IsZero()) {
        number.scale += layout.scaleShift;
        const int keep = layout.scientific ? layout.placeholders : number.scale + layout.placeholders -
                                                                       layout.integerPlaceholders;
        RoundHalfAwayFromZero(number, keep);
        // A value that rounds to zero is a zero: it takes the zero section when there is one.
        if (number.IsZero() && SectionFor(sections, 2) != section) {
            section = SectionFor(sections, 2);
            layout = Analyse(sections[section]);
        }
    }
    // A section of its own for negative values writes its own signs.
    const bool negativeSign = value.IsNegative() && section == 0 && !number.IsZero();
    return Renderer(layout, SplitDigits(layout, number)).Run(negativeSign);
}

}  // namespace Text::detail
