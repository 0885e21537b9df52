#include "tests/support/HappyPathLog.h"

#include <fstream>
#include <regex>
#include <stdexcept>

namespace TestSupport {

namespace {

// The expressions of scripts/demo-expected-warnings: every line that is neither empty nor a comment.
std::vector<std::string> ListedWarnings() {
    const std::string path = std::string(TARMAC_SOURCE_DIR) + "/scripts/demo-expected-warnings";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::string> listed;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') listed.push_back(line);
    return listed;
}

bool Expected(const std::string& line, const std::vector<std::regex>& expected) {
    for (const auto& pattern : expected)
        if (std::regex_search(line, pattern)) return true;
    return false;
}

std::vector<std::string> Unexpected(const std::vector<std::string>& lines, const std::vector<std::string>& alsoExpected) {
    // ECMAScript rather than std::regex::extended: the standard library's POSIX flavour refuses
    // escapes such as "\[" that grep -E (the demo's check) accepts; for what the list uses (text,
    // escaped punctuation, ^ $ . * + ? | () [] {}) the two read the same.
    std::vector<std::regex> expected;
    for (const auto& text : ListedWarnings()) expected.emplace_back(text);
    for (const auto& text : alsoExpected) expected.emplace_back(text);
    std::vector<std::string> unexpected;
    for (const auto& line : lines) {
        if (line.starts_with("error ") || (line.starts_with("warning ") && !Expected(line, expected)))
            unexpected.push_back(line);
    }
    return unexpected;
}

}  // namespace

std::vector<std::string> UnexpectedOnHappyPath(const std::vector<Engine::CaptureSink::Entry>& entries,
                                               const std::vector<std::string>& alsoExpected) {
    std::vector<std::string> lines;
    for (const auto& entry : entries)
        lines.push_back(std::string(Engine::LevelWord(entry.level)) + " " + Engine::EscapeLine(entry.message));
    return Unexpected(lines, alsoExpected);
}

std::vector<std::string> UnexpectedOnHappyPath(std::string_view logFileText, const std::vector<std::string>& alsoExpected) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < logFileText.size();) {
        size_t end = logFileText.find('\n', start);
        if (end == std::string_view::npos) end = logFileText.size();
        lines.emplace_back(logFileText.substr(start, end - start));
        start = end + 1;
    }
    return Unexpected(lines, alsoExpected);
}

}  // namespace TestSupport
