// os::signal_name and os::has_signal_name: the signals every POSIX system
// names, and the numbers no signal has.

#include "os/signal_name.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"

namespace signal_name_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

// One row of the table: a signal number with what both functions must answer for it, so that the
// text and the yes-or-no cannot drift apart unnoticed.
struct NameCase {
  const char* label;
  int signal;
  const char* name;
  // Kept apart from `name`, since a number without a name still gets a text: 0 expects "signal 0"
  // and false.
  bool named;
};

class SignalNameTestOnPosix : public testing::TestWithParam<NameCase> {};

// Both checks are EXPECT, so a wrong text does not hide a wrong has_signal_name.
TEST_P(SignalNameTestOnPosix, NamesTheSignalOrGivesItsNumber) {
  EXPECT_EQ(os::signal_name(GetParam().signal), GetParam().name);
  EXPECT_EQ(os::has_signal_name(GetParam().signal), GetParam().named);
}

// The macros stand for numbers that differ between systems (SIGCHLD is 17 on x86 Linux, 20 on
// macOS). The last three rows pin the fallback, "signal " and the decimal number, sign included.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignalNameTestOnPosix,
    testing::Values(NameCase{"hangup", SIGHUP, "SIGHUP", true}, NameCase{"terminate", SIGTERM, "SIGTERM", true},
                    NameCase{"kill", SIGKILL, "SIGKILL", true},
                    NameCase{"segmentation_fault", SIGSEGV, "SIGSEGV", true},
                    NameCase{"child", SIGCHLD, "SIGCHLD", true}, NameCase{"file_size", SIGXFSZ, "SIGXFSZ", true},
                    NameCase{"bad_system_call", SIGSYS, "SIGSYS", true},
                    NameCase{"window_change", SIGWINCH, "SIGWINCH", true}, NameCase{"no_signal", 0, "signal 0", false},
                    NameCase{"negative", -1, "signal -1", false},
                    NameCase{"past_every_signal", 200, "signal 200", false}),
    unit_test::ByLabel());

}  // namespace
}  // namespace signal_name_test
