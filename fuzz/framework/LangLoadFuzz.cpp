// Any bytes as a language file: every shape, the loose readers on their own, and the value
// helpers. Nothing may crash, hang or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/Lang.h"
#include "framework/detail/LangReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Core::Lang::LoadFromText(text);
    (void)Core::Lang::Get("@key");
    (void)Core::Lang::Get("@key", 1, "two");
    Core::detail::LangTable table;
    Core::detail::TryLoadLooseEntryListInto(table, text);
    Core::detail::TryLoadLooseStringListInto(table, text);
    (void)Core::Lang::NormalizeLanguageValue(text);
    (void)Core::Lang::ReplaceUncode(text);
    (void)Core::Lang::RepairMojibake(text);
    // The text as a format with arguments.
    Core::Lang::LoadFromText(std::string("@f\n") + std::string(text.substr(0, text.find_first_of("\r\n"))));
    (void)Core::Lang::Get("@f", 3, 2.5, "x");
    return 0;
}
