// Any bytes as a language file: every shape, the loose readers on their own, and the value
// helpers. Nothing may crash, hang or trip a sanitizer, and the vector scoring copy must agree
// with the exact score and a plain bracket replacement.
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
    std::string copy(text.size(), '\0');
    const auto scan = Core::detail::CopyBracketedAndScan(text, copy.data());
    std::string plain(text);
    for (char& c : plain) c = c == '<' ? '[' : c == '>' ? ']' : c;
    if (copy != plain || scan.backslash != (text.find('\\') != std::string_view::npos) ||
        scan.scored != (Core::detail::MojibakeScore(text) != 0))
        __builtin_trap();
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
