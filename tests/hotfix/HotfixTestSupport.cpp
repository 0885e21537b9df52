/*
 * Awaits the routine, then sets a flag the caller must keep alive.
 */
#include "tests/hotfix/HotfixTestSupport.h"

namespace HotfixTests {

Engine::Routine MarkDone(Engine::Routine routine, bool& done) {
    co_await routine;
    done = true;
}

}  // namespace HotfixTests
