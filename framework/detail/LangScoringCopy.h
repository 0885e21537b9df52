#pragma once
// The scoring copy behind Lang's value normalisation: one pass that copies a value into the
// language table with "<" and ">" turned into "[" and "]", notes whether it holds a backslash,
// and filters for the characters that garbling leaves behind, so that the exact mojibake score is
// counted only for the few values that might hold one.
//
// 16 bytes at a time with table lookups where the processor has them (SSSE3 on x86-64, chosen at
// run time; NEON on 64-bit ARM), eight bytes at a time elsewhere. Internal to the framework.

#include <cstddef>
#include <string_view>

namespace Core::detail {

struct ScoringCopy {
    bool backslash = false;  // the text holds "\": an escape the copy cannot decode
    bool scored = false;     // MojibakeScore(text) is not 0: the text may need repairing
};

// Copies text.size() bytes to `out` (which must have room for them) with the angle brackets made
// square, and scans the text as it goes. Any bytes; never reads outside `text`.
ScoringCopy CopyBracketedAndScan(std::string_view text, char* out) noexcept;

// The number of characters in `text` that garbling UTF-8 as code page 936 leaves behind, each a
// three-byte sequence; other bytes are stepped over as their lead byte says.
int MojibakeScore(std::string_view text) noexcept;

}  // namespace Core::detail
