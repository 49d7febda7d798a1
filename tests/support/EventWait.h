#pragma once
// How long a test waits for something that must happen: a signal, a window, a child process that
// starts, answers or ends, a file that appears, another connection's lock that is released. Such a wait
// ends as soon as its event comes, so a long limit costs nothing when the test passes; the limit only
// says when a test that would never pass gives up. It is set for the slowest way the tests run: the
// sanitizer build beside other builds and test runs on a machine loaded far past its cores.
//
// A wait that is meant to give up (a lock held on purpose, a server that never answers) is not one of
// these: it stays short, and its test asserts only what holds however long the give-up took.

namespace tarv::test {

inline constexpr int EventWaitMs = 5 * 60 * 1000;

} // namespace tarv::test
