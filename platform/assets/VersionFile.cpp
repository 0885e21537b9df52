/*
 * Turns the raw bytes of a version file into text that can serve as a folder name. Parse trims the
 * bytes, then hands them to IsValidVersion, and only text that passes is returned; the error for a
 * refused one quotes at most its first 40 bytes.
 */
#include "platform/assets/VersionFile.h"

namespace Assets {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A short printable excerpt of untrusted text for an error message.
std::string Excerpt(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > 40) out += "...";
    return out;
}

}  // namespace

bool VersionFile::IsValidVersion(std::string_view version) {
    // "." and ".." consist of allowed characters, so the loop below would let them through.
    if (version.empty() || version.size() > MaxVersionLength || version == "." || version == "..") return false;
    for (char c : version) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string VersionFile::Parse(std::string_view bytes, std::string_view source) {
    // The UTF-8 byte order mark goes first: IsSpace does not match its bytes, so left in place it
    // would stop the trimming and fail the character check.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    while (!bytes.empty() && IsSpace(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && IsSpace(bytes.back())) bytes.remove_suffix(1);
    if (bytes.empty()) throw VersionFileError(std::string(source) + ": the version file is empty");
    if (!IsValidVersion(bytes))
        throw VersionFileError(std::string(source) + ": invalid version \"" + Excerpt(bytes) +
                               "\" (1 to 64 letters, digits, '.', '_' or '-')");
    return std::string(bytes);
}

std::string VersionFile::FileName(std::string_view packageName) { return std::string(packageName) + ".version"; }

}  // namespace Assets
