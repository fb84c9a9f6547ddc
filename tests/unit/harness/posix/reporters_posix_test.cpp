// The reports where only POSIX gives the destination: a full disk
// (/dev/full) and a non-blocking pipe as standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "fd_redirect.hpp"
#include "harness/output.hpp"
#include "harness/run.hpp"
#include "os/pipe.hpp"
#include "os/unique_fd.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"
#include "unwritable_cases.hpp"

namespace reporters_posix_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using harness::TestRecord;
using harness_test::record;
using harness_test::run_captured;
using harness_test::UnwritableCase;

void passes() {}

constexpr TestRecord TABLE[] = {record("a_ok", &passes)};

class UnwritableReportTestOnPosix : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableReportTestOnPosix, FullDiskGives101) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const harness_test::Argv argv(GetParam().args);
  int status = -1;
  {
    const harness_test::FdRedirect out(STDOUT_FILENO, full);
    const harness_test::FdRedirect err(STDERR_FILENO);
    status = harness::run_tests(TABLE, argv.argc(), argv.argv());
    EXPECT_NE(err.text().find("No space left on device"), std::string::npos);
  }
  ::close(full);
  EXPECT_EQ(status, 101);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableReportTestOnPosix, testing::ValuesIn(harness_test::console_report_cases()),
                         unit_test::ByLabel());

// Standard output as Node.js leaves it: a non-blocking pipe that holds less
// than the output (one page, where the system lets a pipe shrink), whose
// reader pauses before it starts and then reads a page at a time. The
// report waits for it (EAGAIN is no write error) and arrives whole.
constexpr std::size_t LONG_OUTPUT_BYTES = std::size_t{256} * 1024;
void prints_a_long_output() { harness::test_output() << std::string(LONG_OUTPUT_BYTES, 'x') << "\n"; }
constexpr TestRecord LONG_OUTPUT_TABLE[] = {record("long_output", &prints_a_long_output)};

TEST(NonBlockingOutputTestOnPosix, WaitsForASlowReaderAndLosesNothing) {
  os::Pipe pipe = os::make_pipe("the slow reader's pipe");
  const os::UniqueFd read_end = std::move(pipe.read_end);
  os::UniqueFd write_end = std::move(pipe.write_end);
#if defined(F_SETPIPE_SZ)
  ASSERT_GT(::fcntl(write_end.get(), F_SETPIPE_SZ, 4096), 0);
#endif
  ASSERT_EQ(::fcntl(write_end.get(), F_SETFL, O_NONBLOCK), 0);
  std::string received;
  std::jthread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::array<char, 4096> page;
    for (ssize_t got; (got = ::read(read_end.get(), page.data(), page.size())) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return;
      received.append(page.data(), static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const harness_test::Argv argv({"--show-output", "--test-threads", "1"});
  int status = -1;
  {
    const harness_test::FdRedirect out(STDOUT_FILENO, write_end.get());
    const harness_test::FdRedirect err(STDERR_FILENO);
    status = harness::run_tests(LONG_OUTPUT_TABLE, argv.argc(), argv.argv());
    EXPECT_EQ(err.text(), "");
  }
  write_end.reset();  // the reader's end of input
  reader.join();
  EXPECT_EQ(status, 0);
  EXPECT_NE(received.find(std::string(LONG_OUTPUT_BYTES, 'x') + "\n"), std::string::npos) << received.size();
  EXPECT_NE(received.find("test result: ok. 1 passed;"), std::string::npos) << received.substr(0, 200);
}

class UnwritableReportFileTestOnPosix : public testing::TestWithParam<UnwritableCase> {};

// A report file is part of the result: passing tests whose file could not be
// written give 101, and the file is named.
TEST_P(UnwritableReportFileTestOnPosix, Gives101AndNamesTheFile) {
  const auto run = run_captured(TABLE, GetParam().args);
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_NE(run.out.find("test result: ok. 1 passed;"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("/dev/full: No space left on device"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableReportFileTestOnPosix,
                         testing::Values(UnwritableCase{"json", {"--report", "json=/dev/full", "a_ok"}},
                                         UnwritableCase{"junit", {"--report", "junit=/dev/full", "a_ok"}},
                                         UnwritableCase{"logfile", {"--logfile", "/dev/full", "a_ok"}}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace reporters_posix_test
