// Version strings: CompareVersion and ParseSegment, free of engine calls so that the fuzz target
// can build them alone.
#include <climits>
#include <cstdint>

#include "update/ResourceServerConfig.h"

namespace Game::AOT {

int ResourceServerConfig::ParseSegment(std::string_view segment) {
    int64_t value = 0;
    size_t i = 0;
    for (; i < segment.size() && segment[i] >= '0' && segment[i] <= '9'; ++i) {
        value = value * 10 + (segment[i] - '0');
        // Too large for a 32-bit integer: the segment counts as 0, however many digits follow.
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int>(value);
}

int ResourceServerConfig::CompareVersion(std::string_view left, std::string_view right) {
    if (left == right) return 0;
    if (left.empty()) return right.empty() ? 0 : -1;
    if (right.empty()) return 1;
    // Walk both strings segment by segment; a side that has run out of segments reads 0.
    size_t l = 0, r = 0;
    bool leftDone = false, rightDone = false;
    auto next = [](std::string_view text, size_t& pos, bool& done) -> std::string_view {
        if (done) return {};
        const size_t dot = text.find('.', pos);
        std::string_view piece = text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        if (dot == std::string_view::npos) done = true;
        else pos = dot + 1;
        return piece;
    };
    while (!leftDone || !rightDone) {
        const int a = ParseSegment(next(left, l, leftDone));
        const int b = ParseSegment(next(right, r, rightDone));
        if (a != b) return a > b ? 1 : -1;
    }
    return 0;
}

}  // namespace Game::AOT
