// The built yix with every shape of standard stream a host, a shell or a
// broken pipeline can hand it: records that are not records, input that
// never ends or never closes or comes late on a non-blocking pipe, and
// standard output or standard error that nobody reads. yix exits 0 on every
// path, is never ended by SIGPIPE, never hangs, and says in exactly one
// clean line what went wrong.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "file_util.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "test_pipe.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using os::UniqueFd;
using yix_test::ChildResult;
using yix_test::ChildStreams;
using yix_test::emitted;
using yix_test::is_one_warning_line;
using yix_test::MAIN_RECORD;
using yix_test::read_bytes;
using yix_test::RECORDED_9_9_9;
using yix_test::sentinel_in;
using yix_test::StreamChoice;

using yix_test::make_pipe;
using yix_test::Pipe;

ChildResult run_in(const fs::path& home, const ChildStreams& streams) {
  return yix_test::run_child({yix_test::yix_binary().string(), "hook-check"}, yix_test::hook_environment(home),
                             streams);
}

struct BadRecordCase {
  const char* label;
  std::string record;
  const char* reason;  // a part of the warning
};

class BadRecordTest : public testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecordTest, ExitsZeroSilentlyWithOneCleanWarningLine) {
  const fixture::TempDir home;
  const ChildResult run = yix_test::run_yix_hook_check(home.path(), GetParam().record);
  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(is_one_warning_line(run.err));
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(home.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Records, BadRecordTest,
    testing::Values(BadRecordCase{"empty", "", "empty record"},
                    BadRecordCase{"malformed", "{\"session_id\":\n", "not valid JSON"},
                    BadRecordCase{"not_utf8", "{\"session_id\":\"\xED\xA0\x80\"}", "not valid JSON"},
                    BadRecordCase{"not_an_object", "[\"sess\"]", "not a JSON object"},
                    // The parser stops at a NUL as if the input ended there.
                    BadRecordCase{"nul_after_a_valid_record", std::string(MAIN_RECORD) + '\0' + "garbage }}}",
                                  "NUL byte"},
                    // Quoted back by the parser: none of it may reach a terminal raw.
                    BadRecordCase{"escape_sequences", "{\"session_id\":\x1B]0;title\x07\x1B[31m}", "not valid JSON"},
                    BadRecordCase{"c1_control_and_stray_bytes", "\xC2\x9B\x33\x31m\xFF", "not valid JSON"}),
    unit_test::ByLabel());

// Standard input as the host, a shell or a broken pipeline may leave it.
struct PreparedInput {
  ChildStreams streams;
  UniqueFd child_end;   // handed to yix as standard input, when set
  UniqueFd held_open;   // a write end the test keeps open: no end of input
  std::jthread writer;  // writes and closes the input later
};

struct InputCase {
  const char* label;
  std::function<void(PreparedInput& input, const fs::path& home)> prepare;
  bool shows_primer;
  const char* warning;  // a part of the warning, or "" for none
};

class InputShapeTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputShapeTest, IsReadWithinItsBounds) {
  const fixture::TempDir home;
  PreparedInput input;
  GetParam().prepare(input, home.path());
  if (input.child_end.valid()) input.streams.stdin_choice = StreamChoice::descriptor(input.child_end.get());

  const ChildResult run = run_in(home.path(), input.streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(emitted(run), GetParam().shows_primer) << run.out << run.err;
  if (*GetParam().warning == '\0') {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_TRUE(is_one_warning_line(run.err));
    EXPECT_NE(run.err.find(GetParam().warning), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputShapeTest,
                         testing::Values(InputCase{"endless_dev_zero",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     input.child_end =
                                                         UniqueFd(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
                                                   },
                                                   false, "larger than 1048576 bytes"},
                                         // Three times the cap, all of it valid JSON: refused for its size
                                         // alone, and the rest is never read.
                                         InputCase{"past_the_cap_on_a_pipe",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     input.streams.input = R"({"session_id":"s","pad":")" +
                                                                           std::string(3 << 20, 'x') + "\"}";
                                                   },
                                                   false, "larger than 1048576 bytes"},
                                         // The whole record, but the host never closes the pipe.
                                         InputCase{"never_closed",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     Pipe pipe = make_pipe();
                                                     (void)os::write_all(pipe.write_end.get(), MAIN_RECORD);
                                                     input.child_end = std::move(pipe.read_end);
                                                     input.held_open = std::move(pipe.write_end);
                                                   },
                                                   false, "did not end within"},
                                         // Empty at first: each read says EAGAIN until the record comes.
                                         InputCase{"non_blocking_pipe_written_late",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     Pipe pipe = make_pipe(O_NONBLOCK);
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
  Pipe pipe = make_pipe(O_NONBLOCK);
  const std::string block(65536, 'x');
  while (::write(pipe.write_end.get(), block.data(), block.size()) > 0 || errno == EINTR) {
  }
  if (!non_blocking) ::fcntl(pipe.write_end.get(), F_SETFL, 0);
  return pipe;
}

// Standard output that takes nothing. The primer is recorded as shown
// before it is written (so that two runs never both show it), so the loss
// must be said, with the way to get it back; and a reader that has gone away
// must not end yix by SIGPIPE.
struct OutputCase {
  const char* label;
  std::function<Pipe()> make;  // the write end becomes standard output
  const char* reason;
};

class LostPrimerTest : public testing::TestWithParam<OutputCase> {};

TEST_P(LostPrimerTest, IsSaidInOneWarningAndYixExitsZero) {
  const fixture::TempDir home;
  Pipe output = GetParam().make();
  ChildStreams streams;
  streams.input = std::string(MAIN_RECORD);
  streams.stdout_choice =
      output.write_end.valid() ? StreamChoice::descriptor(output.write_end.get()) : StreamChoice::closed();

  const ChildResult run = run_in(home.path(), streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(is_one_warning_line(run.err));
  EXPECT_NE(run.err.find("the primer could not be written"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("delete"), std::string::npos) << "must say how to see it again: " << run.err;
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, LostPrimerTest,
    testing::Values(OutputCase{"reader_gone",
                               [] {
                                 Pipe pipe = make_pipe();
                                 pipe.read_end.reset();
                                 return pipe;
                               },
                               "Broken pipe"},
                    OutputCase{"full_non_blocking_pipe", [] { return full_pipe(true); }, "stayed full"},
                    OutputCase{"full_blocking_pipe", [] { return full_pipe(false); }, "stayed full"}),
    unit_test::ByLabel());

// Standard output closed by the host: yix opens /dev/null in its place before
// it opens anything else, so that no file of its own (the lock, the
// temporary sentinel) can become descriptor 1. A primer written there would
// reach nobody, so none is recorded: one warning says so, and the next run
// with standard output open offers the primer.
TEST(ClosedStandardOutputTest, RecordsNothingAndTheNextRunOffersThePrimer) {
  const fixture::TempDir home;
  ChildStreams streams;
  streams.input = std::string(MAIN_RECORD);
  streams.stdout_choice = StreamChoice::closed();

  const ChildResult run = run_in(home.path(), streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(is_one_warning_line(run.err)) << run.err;
  EXPECT_NE(run.err.find("standard output was closed"), std::string::npos) << run.err;
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{});

  ChildStreams open_output;
  open_output.input = std::string(MAIN_RECORD);
  const ChildResult next = run_in(home.path(), open_output);
  EXPECT_TRUE(emitted(next)) << next.out;
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

// Standard error whose reader has gone: the warning cannot be delivered,
// and yix still exits 0 rather than dying by SIGPIPE.
struct GoneStderrCase {
  const char* label;
  std::string record;
  bool stdout_gone;
};

class GoneStderrTest : public testing::TestWithParam<GoneStderrCase> {};

TEST_P(GoneStderrTest, NeverEndsYix) {
  const fixture::TempDir home;
  Pipe error = make_pipe();
  error.read_end.reset();
  Pipe output = make_pipe();
  if (GetParam().stdout_gone) output.read_end.reset();
  ChildStreams streams;
  streams.input = GetParam().record;
  streams.stderr_choice = StreamChoice::descriptor(error.write_end.get());
  if (GetParam().stdout_gone) streams.stdout_choice = StreamChoice::descriptor(output.write_end.get());

  const ChildResult run = run_in(home.path(), streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
}

INSTANTIATE_TEST_SUITE_P(Streams, GoneStderrTest,
                         testing::Values(GoneStderrCase{"warning_about_a_bad_record", "not json", false},
                                         GoneStderrCase{"warning_about_a_lost_primer", std::string(MAIN_RECORD), true}),
                         unit_test::ByLabel());

}  // namespace
