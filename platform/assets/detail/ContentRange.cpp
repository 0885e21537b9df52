/*
 * Strict, allocation-free parsing of header text: HeaderValue cuts a value out of a raw line, and
 * the two number parsers accept that value only if all of it fits the expected form. They work on
 * views, so the caller's buffer must outlive a returned value.
 */
#include "platform/assets/detail/ContentRange.h"

namespace Assets::detail {

bool ParseContentRange(std::string_view text, uint64_t& start, uint64_t& total) {
    if (text.substr(0, 6) != "bytes ") return false;
    text.remove_prefix(6);
    // Consumes digits from the front of the shared `text`, so each check after a call sees the
    // separator that follows the number.
    auto number = [&](uint64_t& out) {
        if (text.empty() || text.front() < '0' || text.front() > '9') return false;
        out = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            // Tested before multiplying, with room for any next digit, so the sum cannot wrap.
            if (out > (UINT64_MAX - 9) / 10) return false;
            out = out * 10 + static_cast<uint64_t>(text.front() - '0');
            text.remove_prefix(1);
        }
        return true;
    };
    uint64_t end = 0;
    if (!number(start) || text.empty() || text.front() != '-') return false;
    text.remove_prefix(1);
    if (!number(end) || end < start || text.empty() || text.front() != '/') return false;
    text.remove_prefix(1);
    if (text == "*") {
        total = 0;
        return true;
    }
    // END is inclusive: "bytes 0-99/100" passes, "bytes 0-100/100" fails. On false, `start` and
    // `total` may already be overwritten.
    return number(total) && text.empty() && end < total;
}

}  // namespace Assets::detail

namespace Assets::detail {

std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return std::nullopt;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = line[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != name[i]) return std::nullopt;
    }
    // HTTP's optional white space is spaces and tabs only; the line ends with CR LF.
    std::string_view value = line.substr(name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    // A header with nothing after its colon gives an empty view, not nullopt.
    return value;
}

}  // namespace Assets::detail

namespace Assets::detail {

bool ParseContentLength(std::string_view text, uint64_t& length) {
    constexpr uint64_t Max = uint64_t{1} << 62;
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');  // 19 digits fit in 64 bits
    }
    if (value > Max) return false;
    // Written only on success, so a rejected value leaves the caller's `length` unchanged.
    length = value;
    return true;
}

}  // namespace Assets::detail
