// The built yix with every shape of standard stream a host, a shell or a
// broken pipeline can hand it: records that are not records, input that
// never ends or never closes, and standard output or standard error that
// nobody reads. yix exits 0 on every path, is never ended by SIGPIPE, never
// hangs, and says in exactly one clean line what went wrong. Devices,
// directories, non-blocking and full pipes, and streams closed by the host
// are POSIX's (posix/streams_posix_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "file_util.hpp"
#include "os/system_call.hpp"
#include "streams_checks.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "test_pipe.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace streams_process_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using yix_test::ChildResult;
using yix_test::ChildStreams;
using yix_test::InputCase;
using yix_test::is_one_warning_line;
using yix_test::MAIN_RECORD;
using yix_test::OutputCase;
using yix_test::Pipe;
using yix_test::PreparedInput;
using yix_test::StreamChoice;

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

class InputShapeTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputShapeTest, IsReadWithinItsBounds) { yix_test::check_input_shape(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Inputs, InputShapeTest,
                         // Three times the cap, all of it valid JSON: refused for its size
                         // alone, and the rest is never read.
                         testing::Values(InputCase{"past_the_cap_on_a_pipe",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     input.streams.input = R"({"session_id":"s","pad":")" +
                                                                           std::string(3 << 20, 'x') + "\"}";
                                                   },
                                                   false, "larger than 1048576 bytes"},
                                         // The whole record, but the host never closes the pipe.
                                         InputCase{"never_closed",
                                                   [](PreparedInput& input, const fs::path&) {
                                                     Pipe pipe = yix_test::make_pipe();
                                                     (void)os::write_all(pipe.write_end.get(), MAIN_RECORD);
                                                     input.child_end = std::move(pipe.read_end);
                                                     input.held_open = std::move(pipe.write_end);
                                                   },
                                                   false, "did not end within"}),
                         unit_test::ByLabel());

class LostPrimerTest : public testing::TestWithParam<OutputCase> {};

TEST_P(LostPrimerTest, IsSaidInOneWarningAndYixExitsZero) { yix_test::check_lost_primer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Outputs, LostPrimerTest,
                         testing::Values(OutputCase{"reader_gone",
                                                    [] {
                                                      Pipe pipe = yix_test::make_pipe();
                                                      pipe.read_end.reset();
                                                      return pipe;
                                                    },
                                                    "Broken pipe"}),
                         unit_test::ByLabel());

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
  Pipe error = yix_test::make_pipe();
  error.read_end.reset();
  Pipe output = yix_test::make_pipe();
  if (GetParam().stdout_gone) output.read_end.reset();
  ChildStreams streams;
  streams.input = GetParam().record;
  streams.stderr_choice = StreamChoice::descriptor(error.write_end.get());
  if (GetParam().stdout_gone) streams.stdout_choice = StreamChoice::descriptor(output.write_end.get());

  const ChildResult run = yix_test::run_hook_check_in(home.path(), streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
}

INSTANTIATE_TEST_SUITE_P(Streams, GoneStderrTest,
                         testing::Values(GoneStderrCase{"warning_about_a_bad_record", "not json", false},
                                         GoneStderrCase{"warning_about_a_lost_primer", std::string(MAIN_RECORD), true}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace streams_process_test
