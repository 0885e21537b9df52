#include "framework/detail/LangScoringCopy.h"

#include <array>
#include <cstdint>
#include <cstring>

// The vector scan's functions are compiled for the instructions they use: on x86-64 for SSSE3
// (checked at run time before they are called), on 64-bit ARM for its baseline NEON.
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define TARMAC_SCAN_SSSE3 1
#define TARMAC_SCAN_TARGET __attribute__((target("ssse3"), always_inline)) inline
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define TARMAC_SCAN_NEON 1
#define TARMAC_SCAN_TARGET __attribute__((always_inline)) inline
#endif

namespace Core::detail {
namespace {

// The characters that garbling leaves behind, all three-byte sequences.
constexpr char32_t ScoredCharacters[] = {0x951B, 0x9428, 0x9286, 0x6D93, 0x9352, 0x93C0, 0x7441, 0x5B2A, 0x7144,
                                         0x6B12, 0x20AC, 0x701B, 0x612C, 0x70B2, 0xE750, 0xE18A, 0xFFFD};

// The same set as a bitmap over U+0000-U+FFFF, for the exact count.
constexpr std::array<uint64_t, 1024> ScoreBitmap = [] {
    std::array<uint64_t, 1024> bits{};
    for (char32_t cp : ScoredCharacters) bits[cp >> 6] |= uint64_t{1} << (cp & 63);
    return bits;
}();

// The vector scan's filter. Each scored character gets one of eight class bits; a byte position
// passes when the nibbles of the three bytes from there all map to a common bit: the lead byte's
// two nibbles, and the low six bits of the second and third bytes (split into their high two
// and low four), which is all of them the exact count reads. Every scored character passes, and
// so does every sequence the exact count would score (continuation bytes with the wrong top bits
// included), so a text with no passing position scores 0. The bits were spread by a search so
// that only 85 other three-byte characters of U+0800-U+FFFF pass too (about 0.14%), which then
// take the exact count.
constexpr unsigned char ClassBit[] = {3, 7, 1, 3, 5, 1, 6, 7, 4, 5, 2, 4, 2, 0, 6, 1, 0};
static_assert(std::size(ClassBit) == std::size(ScoredCharacters), "one class bit per scored character");

struct NibbleClasses {
    // Lead low nibble, lead high nibble; then for the second and the third byte: bits 0-3 and
    // bits 4-5.
    std::array<unsigned char, 16> tables[6]{};
};

constexpr NibbleClasses ScoredClasses = [] {
    NibbleClasses classes{};
    for (size_t i = 0; i < std::size(ScoredCharacters); ++i) {
        const char32_t cp = ScoredCharacters[i];
        const unsigned lead = 0xE0u | (cp >> 12), second = (cp >> 6) & 0x3F, third = cp & 0x3F;
        const auto bit = static_cast<unsigned char>(1u << ClassBit[i]);
        classes.tables[0][lead & 0x0F] |= bit;
        classes.tables[1][lead >> 4] |= bit;
        classes.tables[2][second & 0x0F] |= bit;
        classes.tables[3][second >> 4] |= bit;
        classes.tables[4][third & 0x0F] |= bit;
        classes.tables[5][third >> 4] |= bit;
    }
    return classes;
}();

// The exact count: scored characters at the positions a decoder steps to.
int ExactScore(const unsigned char* s, size_t n) noexcept {
    int score = 0;
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Runs of three-byte sequences (Chinese text) without a branch per character.
        while (i + 3 <= n && (s[i] & 0xF0) == 0xE0) {
            const unsigned block = ((s[i] & 0x0Fu) << 6) | (s[i + 1] & 0x3Fu);
            score += static_cast<int>((ScoreBitmap[block] >> (s[i + 2] & 0x3F)) & 1);
            i += 3;
        }
        if (i >= n || s[i] < 0x80) continue;
        const unsigned char lead = s[i];
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        i += length < n - i ? length : n - i;
    }
    return score;
}

// Eight bytes at a time: the copy and the backslash test; the score is counted exactly.
ScoringCopy CopyAndScanWords(const unsigned char* s, size_t n, char* out) noexcept {
    constexpr uint64_t Ones = 0x0101010101010101ULL;
    constexpr uint64_t Highs = 0x8080808080808080ULL;
    // 0x80 in every byte of `word` equal to `byte`. Exact: the sum cannot carry into a neighbour.
    const auto equal = [](uint64_t word, unsigned char byte) {
        const uint64_t x = word ^ (Ones * byte);
        return ~(((x & ~Highs) + ~Highs) | x | ~Highs);
    };
    uint64_t backslash = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, s + i, sizeof word);
        // "<" (0x3C) and ">" (0x3E) are the only bytes that read 0x3E with bit 1 set; adding 0x1F
        // turns them into "[" (0x5B) and "]" (0x5D).
        const uint64_t angle = equal(word | (Ones * 0x02), 0x3E);
        backslash |= equal(word, '\\');
        word += (angle >> 7) * 0x1F;
        std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < n; ++i) {
        const unsigned char b = s[i];
        backslash |= b == '\\';
        out[i] = static_cast<char>(b == '<' ? '[' : b == '>' ? ']' : b);
    }
    return {backslash != 0, ExactScore(s, n) != 0};
}

#if defined(TARMAC_SCAN_SSSE3) || defined(TARMAC_SCAN_NEON)
// The 16-byte scan, written once over a small set of vector operations `V` provides: `Load`,
// `Store`, `Splat`, `Lookup` (a byte's table entry by its value 0-15), `Low`/`High` nibbles,
// `Bits4To5` (bits 4 and 5 as 0-3), `Equal`, `And`, `Or`, `Add`, `Any`.
template <typename V>
struct VectorScan {
    using Vec = typename V::Vec;

    // One block of 16 positions at `s` (18 bytes readable: the two after the block are the
    // second and third bytes of its last positions).
    TARMAC_SCAN_TARGET static void Block(const unsigned char* s, unsigned char* out, Vec& backslash, Vec& candidates) noexcept {
        const Vec v0 = V::Load(s), v1 = V::Load(s + 1), v2 = V::Load(s + 2);
        const Vec angle = V::Equal(V::Or(v0, V::Splat(0x02)), V::Splat(0x3E));
        V::Store(out, V::Add(v0, V::And(angle, V::Splat(0x1F))));
        backslash = V::Or(backslash, V::Equal(v0, V::Splat('\\')));
        const auto& t = ScoredClasses.tables;
        Vec c = V::And(V::Lookup(t[0], V::Low(v0)), V::Lookup(t[1], V::High(v0)));
        c = V::And(c, V::And(V::Lookup(t[2], V::Low(v1)), V::Lookup(t[3], V::Bits4To5(v1))));
        c = V::And(c, V::And(V::Lookup(t[4], V::Low(v2)), V::Lookup(t[5], V::Bits4To5(v2))));
        candidates = V::Or(candidates, c);
    }

    // Texts of 18 bytes or more (shorter ones take the word loop): blocks from the start, then
    // one block ending two bytes before the end (it may overlap the last: the copy is written
    // again with the same bytes, and a position found twice is still one), then the last 16
    // bytes copied once more, which also covers the two after the final block.
    TARMAC_SCAN_TARGET static ScoringCopy Run(const unsigned char* s, size_t n, char* out) noexcept {
        Vec backslash = V::Splat(0), candidates = V::Splat(0);
        auto* o = reinterpret_cast<unsigned char*>(out);
        for (size_t i = 0; i + 18 <= n; i += 16) Block(s + i, o + i, backslash, candidates);
        Block(s + n - 18, o + n - 18, backslash, candidates);
        const Vec last = V::Load(s + n - 16);
        const Vec angle = V::Equal(V::Or(last, V::Splat(0x02)), V::Splat(0x3E));
        V::Store(o + n - 16, V::Add(last, V::And(angle, V::Splat(0x1F))));
        backslash = V::Or(backslash, V::Equal(last, V::Splat('\\')));
        return {V::Any(backslash), V::Any(candidates) && ExactScore(s, n) != 0};
    }
};
#endif

#if defined(TARMAC_SCAN_SSSE3)
struct Ssse3 {
    using Vec = __m128i;
    TARMAC_SCAN_TARGET static Vec Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    TARMAC_SCAN_TARGET static void Store(unsigned char* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    TARMAC_SCAN_TARGET static Vec Splat(unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); }
    TARMAC_SCAN_TARGET static Vec Lookup(const std::array<unsigned char, 16>& table, Vec index) {
        return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())), index);
    }
    TARMAC_SCAN_TARGET static Vec Low(Vec v) { return _mm_and_si128(v, Splat(0x0F)); }
    TARMAC_SCAN_TARGET static Vec High(Vec v) { return _mm_and_si128(_mm_srli_epi16(v, 4), Splat(0x0F)); }
    TARMAC_SCAN_TARGET static Vec Bits4To5(Vec v) { return _mm_and_si128(_mm_srli_epi16(v, 4), Splat(0x03)); }
    TARMAC_SCAN_TARGET static Vec Equal(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    TARMAC_SCAN_TARGET static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    TARMAC_SCAN_TARGET static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    TARMAC_SCAN_TARGET static Vec Add(Vec a, Vec b) { return _mm_add_epi8(a, b); }
    TARMAC_SCAN_TARGET static bool Any(Vec v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF; }
};

__attribute__((target("ssse3"))) ScoringCopy CopyAndScanSsse3(const unsigned char* s, size_t n, char* out) noexcept {
    return VectorScan<Ssse3>::Run(s, n, out);
}

bool HasSsse3() noexcept {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#elif defined(TARMAC_SCAN_NEON)
struct Neon {
    using Vec = uint8x16_t;
    TARMAC_SCAN_TARGET static Vec Load(const unsigned char* p) { return vld1q_u8(p); }
    TARMAC_SCAN_TARGET static void Store(unsigned char* p, Vec v) { vst1q_u8(p, v); }
    TARMAC_SCAN_TARGET static Vec Splat(unsigned char b) { return vdupq_n_u8(b); }
    TARMAC_SCAN_TARGET static Vec Lookup(const std::array<unsigned char, 16>& table, Vec index) { return vqtbl1q_u8(vld1q_u8(table.data()), index); }
    TARMAC_SCAN_TARGET static Vec Low(Vec v) { return vandq_u8(v, vdupq_n_u8(0x0F)); }
    TARMAC_SCAN_TARGET static Vec High(Vec v) { return vshrq_n_u8(v, 4); }
    TARMAC_SCAN_TARGET static Vec Bits4To5(Vec v) { return vandq_u8(vshrq_n_u8(v, 4), vdupq_n_u8(0x03)); }
    TARMAC_SCAN_TARGET static Vec Equal(Vec a, Vec b) { return vceqq_u8(a, b); }
    TARMAC_SCAN_TARGET static Vec And(Vec a, Vec b) { return vandq_u8(a, b); }
    TARMAC_SCAN_TARGET static Vec Or(Vec a, Vec b) { return vorrq_u8(a, b); }
    TARMAC_SCAN_TARGET static Vec Add(Vec a, Vec b) { return vaddq_u8(a, b); }
    TARMAC_SCAN_TARGET static bool Any(Vec v) { return vmaxvq_u8(v) != 0; }
};
#endif

}  // namespace

ScoringCopy CopyBracketedAndScan(std::string_view text, char* out) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    if (n == 0) return {};
#if defined(TARMAC_SCAN_SSSE3)
    if (n >= 18 && HasSsse3()) return CopyAndScanSsse3(s, n, out);
#elif defined(TARMAC_SCAN_NEON)
    if (n >= 18) return VectorScan<Neon>::Run(s, n, out);
#endif
    return CopyAndScanWords(s, n, out);
}

int MojibakeScore(std::string_view text) noexcept {
    return ExactScore(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace Core::detail
