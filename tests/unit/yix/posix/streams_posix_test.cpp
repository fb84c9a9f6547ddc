// The built yix with standard streams only POSIX hands over: /dev/zero and
// a directory as standard input, a non-blocking pipe written late,
// standard output on a pipe that is full, blocking or not, and standard
// streams the host closed. (A child the Windows runner starts without a
// stream is given a console in its place, not nothing.)

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "non_blocking_pipe.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "streams_checks.hpp"
#include "test_only/by_label.hpp"

namespace streams_posix_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using os::UniqueFd;
using yix_test::ChildResult;
using yix_test::ChildStreams;
using yix_test::emitted;
using yix_test::InputCase;
using yix_test::is_one_warning_line;
using yix_test::MAIN_RECORD;
using yix_test::OutputCase;
using yix_test::Pipe;
using yix_test::PreparedInput;
using yix_test::read_bytes;
using yix_test::RECORDED_9_9_9;
using yix_test::sentinel_in;
using yix_test::StreamChoice;

class InputShapeTestOnPosix : public testing::TestWithParam<InputCase> {};

TEST_P(InputShapeTestOnPosix, IsReadWithinItsBounds) { yix_test::check_input_shape(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Inputs, InputShapeTestOnPosix,
                         testing::Values(InputCase{"endless_dev_zero",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     input.child_end =
                                                         UniqueFd(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
                                                   },
                                                   false, "larger than 1048576 bytes"},
                                         // Empty at first: each read says EAGAIN until the record comes.
                                         InputCase{"non_blocking_pipe_written_late",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     Pipe pipe = yix_test::make_non_blocking_pipe();
                                                     input.child_end = std::move(pipe.read_end);
                                                     input.writer = std::jthread([fd = std::move(pipe.write_end)] {
                                                       std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                                       (void)os::write_all(fd.get(), MAIN_RECORD);
                                                     });
                                                   },
                                                   true, ""},
                                         InputCase{"a_directory",
                                                   [](PreparedInput& input, const fs::path& home) {
                                                     input.child_end = UniqueFd(
                                                         ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                                                   },
                                                   false, "cannot read the hook record"},
                                         // yix opens /dev/null in its place: an empty record.
                                         InputCase{"closed",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     input.streams.stdin_choice = StreamChoice::closed();
                                                   },
                                                   false, "empty record"}),
                         unit_test::ByLabel());

// Fills a pipe to the brim; it stays non-blocking when asked.
Pipe full_pipe(bool non_blocking) {
  Pipe pipe = yix_test::make_non_blocking_pipe();
  const std::string block(65536, 'x');
  while (::write(pipe.write_end.get(), block.data(), block.size()) > 0 || errno == EINTR) {
  }
  if (!non_blocking) ::fcntl(pipe.write_end.get(), F_SETFL, 0);
  return pipe;
}

class LostPrimerTestOnPosix : public testing::TestWithParam<OutputCase> {};

TEST_P(LostPrimerTestOnPosix, IsSaidInOneWarningAndYixExitsZero) { yix_test::check_lost_primer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Outputs, LostPrimerTestOnPosix,
    testing::Values(OutputCase{"full_non_blocking_pipe", [] { return full_pipe(true); }, "stayed full"},
                    OutputCase{"full_blocking_pipe", [] { return full_pipe(false); }, "stayed full"}),
    unit_test::ByLabel());

// Standard output closed by the host: yix opens /dev/null in its place before
// it opens anything else, so that no file of its own (the lock, the
// temporary sentinel) can become descriptor 1. A primer written there would
// reach nobody, so none is recorded: one warning says so, and the next run
// with standard output open offers the primer.
TEST(ClosedStandardOutputTestOnPosix, RecordsNothingAndTheNextRunOffersThePrimer) {
  const fixture::TempDir home;
  ChildStreams streams;
  streams.input = std::string(MAIN_RECORD);
  streams.stdout_choice = StreamChoice::closed();

  const ChildResult run = yix_test::run_hook_check_in(home.path(), streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(is_one_warning_line(run.err)) << run.err;
  EXPECT_NE(run.err.find("standard output was closed"), std::string::npos) << run.err;
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{});

  ChildStreams open_output;
  open_output.input = std::string(MAIN_RECORD);
  const ChildResult next = yix_test::run_hook_check_in(home.path(), open_output);
  EXPECT_TRUE(emitted(next)) << next.out;
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

}  // namespace
}  // namespace streams_posix_test
