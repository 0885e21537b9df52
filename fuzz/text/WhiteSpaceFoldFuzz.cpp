// Names, paths and keys reach trimming and case-insensitive comparison as any bytes (module lists,
// table cells, SDK parameters). Trimming must only ever remove whole white-space characters from
// the ends; comparison must be an order whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text/CaseFold.h"
#include "platform/text/WhiteSpace.h"

namespace {

void CheckTrim(std::string_view text) {
    const std::string_view trimmed = Text::TrimWhiteSpace(text);
    // A view into the input, with white space only on the cut-off ends.
    if (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size()) std::abort();
    const size_t front = static_cast<size_t>(trimmed.data() - text.data());
    if (!Text::IsBlank(text.substr(0, front))) std::abort();
    if (!Text::IsBlank(text.substr(front + trimmed.size()))) std::abort();
    if (Text::IsBlank(text) != trimmed.empty()) std::abort();
    // Trimming is idempotent and blank text stays blank when doubled.
    if (Text::TrimWhiteSpace(trimmed) != trimmed) std::abort();
    if (Text::IsBlank(text) != Text::IsBlank(std::string(text) + std::string(text))) std::abort();
}

void CheckOrder(std::string_view a, std::string_view b) {
    const int ab = Text::CompareIgnoreCase(a, b);
    const int ba = Text::CompareIgnoreCase(b, a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
    if (Text::CompareIgnoreCase(a, a) != 0) std::abort();
    // A common prefix does not change the answer.
    if (Text::CompareIgnoreCase("x" + std::string(a), "X" + std::string(b)) != ab) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckTrim(text);
    const size_t split = text.find('\n');
    if (split != std::string_view::npos) CheckOrder(text.substr(0, split), text.substr(split + 1));
    else CheckOrder(text, text.substr(0, text.size() / 2));
    return 0;
}
