#pragma once
// The harness's entry: reads the command line, selects, runs and reports the
// tests of a table.
//
//   #include "harness/assertions.hpp"
//   #include "harness/run.hpp"
//
//   QOR_TEST(adds_up) { QOR_ASSERT(1 + 1 == 2); }
//   QOR_TEST(says_hello) { QOR_ASSERT_EQ_MSG(greet("Ada"), "hello, Ada", "greet must name the person"); }
//
//   // In ascending byte order of name: the order in which tests start.
//   constexpr harness::TestRecord TESTS[] = {
//       QOR_TEST_RECORD(adds_up, harness::TestKind::unit),
//       QOR_TEST_RECORD(says_hello, harness::TestKind::unit),
//   };
//   static_assert(harness::names_in_byte_order(TESTS));
//
//   int main(int argc, char** argv) {
//     return harness::run_tests(TESTS, argc, argv, {.help_footer = "Environment of this program: ...\n"});
//   }

#include <span>
#include <string_view>

#include "harness/test_record.hpp"

namespace harness {

// The exit statuses. Named apart from <cstdlib>'s EXIT_SUCCESS and
// EXIT_FAILURE (1), which are macros.
inline constexpr int EXIT_TESTS_PASSED = 0;
inline constexpr int EXIT_TESTS_FAILED = 101;  // a test failed, or the command line or a report did

// What the program adds to the harness.
struct RunSettings {
  // Appended to --help: the program's own variables, files and the like.
  std::string_view help_footer;
};

// Runs the selected tests of `tests` as `argv` asks and returns the process's
// exit status: EXIT_TESTS_PASSED when no selected test failed (or when only
// listing), EXIT_TESTS_FAILED otherwise.
//
// Two ends do not return, since returning would let static destructors run
// under test threads that may still be running:
// - The run was interrupted by a signal sent from outside whose default
//   action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
//   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU): once the report is closed
//   the process dies by the same signal, so that shells and CI see an
//   interrupted run.
// - A test was given up at its deadline and its thread abandoned: once the
//   report is closed the process ends with std::_Exit(EXIT_TESTS_FAILED),
//   without static destructors and without flushing stdio (an abandoned
//   thread may hold a stdio lock; the reports do not use stdio).
//
// Blocks those signals while the tests run and takes them on a thread of its
// own; a test that starts a child process must give it an empty signal mask
// and default dispositions.
//
// What the parent left is put right first: each closed standard stream is
// opened on /dev/null before anything else is opened; while the call lasts
// SIGPIPE and SIGXFSZ are ignored (a write past a closed reader or the
// file-size limit is a write error that names the file, and the run ends
// with EXIT_TESTS_FAILED) and SIGCHLD has its default disposition (ignored,
// it would let the kernel reap the children before they are waited for).
[[nodiscard]] int run_tests(std::span<const TestRecord> tests, int argc, const char* const* argv,
                            const RunSettings& settings = {});

}  // namespace harness
