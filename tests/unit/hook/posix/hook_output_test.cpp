/*
 * Checks that a raw wait status is read as either an exit code or a signal and shown in one fixed
 * form, and that captured bytes become text. The statuses are built with the wait macros, so no
 * child process is needed.
 */
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/hook/hook_output.hpp"
#include "support/process/wait_status.hpp"

using fixture::ExitStatus;

namespace {

// In each case exactly one of code and signal has a value; debug_form is both the expected text
// and the trace label.
struct StatusCase {
  int wait_status;
  bool success;
  std::optional<int> code;
  std::optional<int> signal;
  const char* debug_form;
};

TEST(HookExitStatusTestOnPosix, ReadsCodeOrSignalAndShowsItInDebugForm) {
  const StatusCase cases[] = {
      {W_EXITCODE(0, 0), true, 0, std::nullopt, "exit status: 0"},
      {W_EXITCODE(1, 0), false, 1, std::nullopt, "exit status: 1"},
      {W_EXITCODE(127, 0), false, 127, std::nullopt, "exit status: 127"},
      {W_EXITCODE(0, SIGKILL), false, std::nullopt, SIGKILL, "signal: 9 (SIGKILL)"},
      // A build without WCOREDUMP (strict POSIX 2008) cannot tell.
      {W_EXITCODE(0, SIGSEGV) | WCOREFLAG, false, std::nullopt, SIGSEGV,
       fixture::process::wait_status_tells_core_dumps() ? "signal: 11 (SIGSEGV) (core dumped)"
                                                        : "signal: 11 (SIGSEGV)"},
      {W_EXITCODE(0, 40), false, std::nullopt, 40, "signal: 40"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.debug_form);
    const ExitStatus status(c.wait_status);
    EXPECT_EQ(status.success(), c.success);
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(status.signal(), c.signal);
    EXPECT_EQ(debug_form(status), c.debug_form);
    EXPECT_EQ(fmt::format("{}", status), c.debug_form);
  }
}

// FF can never occur in UTF-8 and gives one replacement character. E2 82 starts a three-byte
// character that is cut off, and the two bytes together also give just one.
TEST(HookOutputTestOnPosix, TextsAreTheStreamsDecodedLossily) {
  const fixture::HookOutput output{ExitStatus(0), "ok\xFF!", "\xE2\x82"};
  EXPECT_EQ(output.stdout_text(), "ok\uFFFD!");
  EXPECT_EQ(output.stderr_text(), "\uFFFD");
}

}  // namespace
