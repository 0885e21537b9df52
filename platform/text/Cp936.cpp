/*
 * Converts between UTF-8 and code page 936 by way of UTF-16, the form ICU converters work with.
 * Both directions borrow the calling thread's converter, which is opened on first use and reset at
 * each borrowing, so no state carries over from an earlier text. Output buffers are sized
 * generously up front and then cut to the length ICU reports. Empty input returns before the
 * converter is requested, so it succeeds even where the converter is unavailable.
 */
#include "platform/text/Cp936.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace Text {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters keep conversion state, so they are not shared between threads: one per thread.
UConverter* ThreadConverter() {
    // Runs once per thread. A failed opening is stored as null, so later calls on that thread
    // throw without trying again.
    thread_local Converter converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open("windows-936", &status));
        if (U_FAILURE(status)) return Converter();
        // ICU functions return at once when the status already holds a failure, so it is cleared
        // to let each setup call run regardless of the one before.
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(c.get(), "?", 1, &status);
        // Unmappable or broken input gives the substitution character instead of an error.
        status = U_ZERO_ERROR;
        ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
        status = U_ZERO_ERROR;
        ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
        return c;
    }();
    if (!converter) throw std::runtime_error("The code page 936 converter (windows-936) is not available.");
    ucnv_reset(converter.get());
    return converter.get();
}

std::u16string ToUtf16(std::string_view utf8) {
    // UTF-8 never has fewer bytes than UTF-16 has units (a four-byte character gives two), so the
    // byte count plus a terminator is enough.
    std::u16string out(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
                         utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) throw std::runtime_error("UTF-8 to UTF-16 conversion failed.");
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string ToUtf8(const std::u16string& utf16) {
    // One unit needs at most three bytes; a surrogate pair needs four for its two units.
    std::string out(utf16.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                       reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status)) throw std::runtime_error("UTF-16 to UTF-8 conversion failed.");
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace

// Probes by requesting the converter, so a true result also leaves it open for this thread's later
// calls.
bool Cp936::Available() noexcept {
    try {
        ThreadConverter();
        return true;
    } catch (...) {
        return false;
    }
}

std::string Cp936::Encode(std::string_view utf8) {
    if (utf8.empty()) return {};
    UConverter* conv = ThreadConverter();
    const std::u16string utf16 = ToUtf16(utf8);
    std::string out(utf16.size() * 2 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                     reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                                     &status);
    // On overflow ICU still reports the full length needed, so a single retry with that size
    // suffices. The status must be cleared first, or the second call would do nothing.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(length) + 1, '\0');
        status = U_ZERO_ERROR;
        ucnv_reset(conv);
        length = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                 reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                                 &status);
    }
    if (U_FAILURE(status)) throw std::runtime_error("Code page 936 encoding failed.");
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string Cp936::Decode(std::string_view bytes) {
    if (bytes.empty()) return {};
    UConverter* conv = ThreadConverter();
    // Four bytes holding two Han characters get room for 12 units, which the resize below cuts to
    // 2.
    std::u16string out(bytes.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                         bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("Code page 936 decoding failed.");
    out.resize(static_cast<size_t>(length));
    return ToUtf8(out);
}

}  // namespace Text
