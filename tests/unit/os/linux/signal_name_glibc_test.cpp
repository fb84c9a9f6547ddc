// os::signal_name names every signal glibc names, as glibc does, and gives
// the number of every other (the real-time signals), so that a message reads
// the same whichever namer wrote it.

#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <string>

#include "os/signal_name.hpp"

namespace signal_name_glibc_test {
namespace {

TEST(SignalNameOnLinux, EverySignalIsNamedAsGlibcNamesIt) {
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    EXPECT_EQ(os::has_signal_name(signal), abbreviation != nullptr) << "signal " << signal;
    const std::string expected =
        abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    EXPECT_EQ(os::signal_name(signal), expected);
  }
}

}  // namespace
}  // namespace signal_name_glibc_test
