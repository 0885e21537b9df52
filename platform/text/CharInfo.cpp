/*
 * Classifies code points, answering ASCII by direct comparison and asking ICU's Unicode tables
 * about the rest.
 */
#include "platform/text/CharInfo.h"

#include <unicode/uchar.h>

namespace Text {

bool CharInfo::IsWhiteSpace(char32_t cp) noexcept {
    if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool CharInfo::IsWordChar(char32_t cp) noexcept {
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_';
    // The mask has a single bit set, that of the character's general category, so one AND tests
    // several categories.
    const int32_t mask = U_GET_GC_MASK(static_cast<UChar32>(cp));
    return (mask & (U_GC_L_MASK | U_GC_MN_MASK | U_GC_MC_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

}  // namespace Text
