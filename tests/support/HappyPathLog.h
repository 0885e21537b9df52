#pragma once
// TestSupport::UnexpectedOnHappyPath: the lines a happy-path boot must not log. A happy path logs
// no error and no warning other than the few that scripts/demo-expected-warnings lists (one
// regular expression a line, searched for in the whole line, "warning " included): the same list
// scripts/test holds the demo's log to with grep -E. Write the expressions in what grep -E and
// ECMAScript read alike: text, escaped punctuation ("\["), ^ $ . * + ? | () [] {}.
//
//   EXPECT_EQ(TestSupport::UnexpectedOnHappyPath(log->Entries()), std::vector<std::string>{});
//
// Lines are compared in the log file's form, "<level word> <message>" with line breaks inside a
// message written as "\n" (Engine::FileSink), so a test reads the same lines the demo's log has.
// `alsoExpected` adds warnings that a test's own set-up causes, in the same regular-expression
// form; say in the test why each is expected.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace TestSupport {

// The error lines and the unexpected warning lines among captured events, in order.
std::vector<std::string> UnexpectedOnHappyPath(const std::vector<Engine::CaptureSink::Entry>& entries,
                                               const std::vector<std::string>& alsoExpected = {});
// The same for the text of a log file written by Engine::FileSink.
std::vector<std::string> UnexpectedOnHappyPath(std::string_view logFileText,
                                               const std::vector<std::string>& alsoExpected = {});

}  // namespace TestSupport
