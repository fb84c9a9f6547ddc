// The transcript of a hook run: its exact layout, the lossy and escaped text
// of the streams, the cut in the middle of a long stream, and the command
// line as a shell would read it back.

#include "support/hook/hook_transcript.hpp"

#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/hook/launcher.hpp"
#include "test_support/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

using fixture::BinarySource;
using fixture::ExitStatus;
using fixture::HookOutput;
using fixture::HookRun;
using fixture::process::StopReason;
using std::chrono::milliseconds;

// One excerpt. The text in shown can be longer than max_bytes, because the note that stands for
// the cut bytes is not counted against the limit.
struct ExcerptCase {
  const char* label;
  std::string bytes;
  std::size_t max_bytes;
  std::string shown;
};

class VisibleExcerpt : public testing::TestWithParam<ExcerptCase> {};

TEST_P(VisibleExcerpt, ShowsTheBytesSafelyAndCutsLongOnes) {
  EXPECT_EQ(fixture::visible_excerpt(GetParam().bytes, GetParam().max_bytes), GetParam().shown);
}

// A text over the limit keeps up to half of it at each end: 20 bytes with a limit of 8 keep 4 and
// 4, and 12 are left out. Six two-byte characters with a limit of 6 would keep 3 and 3, which
// splits a character, so each end shrinks to 2 and the note counts 12 - 4 = 8. The case with the
// NUL passes its length, 4, because a string made from the bare literal would stop at that byte;
// its C2 9B is the UTF-8 form of the single control character U+009B.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleExcerpt,
    testing::Values(
        ExcerptCase{"short_text_unchanged", "ok\nfine", 16, "ok\nfine"},
        ExcerptCase{"invalid_utf8_replaced", "ok\xFF!", 16, "ok\xEF\xBF\xBD!"},
        ExcerptCase{"escape_sequences_shown", "\x1B[31mred\x1B]0;title\x07", 64, "\\x1B[31mred\\x1B]0;title\\x07"},
        ExcerptCase{"line_feed_and_tab_kept_carriage_return_shown", "a\tb\r\n", 16, "a\tb\\x0D\n"},
        ExcerptCase{"nul_del_and_c1_controls_shown", std::string("\0\x7F\xC2\x9B", 4), 16, "\\x00\\x7F\\u{9B}"},
        ExcerptCase{"exactly_the_limit_is_whole", std::string(8, 'a'), 8, std::string(8, 'a')},
        ExcerptCase{"long_output_cut_in_the_middle", std::string(10, 'a') + std::string(10, 'b'), 8,
                    "aaaa\n[... 12 bytes left out ...]\nbbbb"},
        ExcerptCase{"cut_at_character_boundaries", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 6,
                    "\xC3\xA9\n[... 8 bytes left out ...]\n\xC3\xA9"}),
    unit_test::ByLabel());

struct CommandLineCase {
  const char* label;
  std::vector<std::string> pieces;
  std::string shown;
};

class ShownCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ShownCommandLine, ReadsBackTheSameInAShell) {
  EXPECT_EQ(fixture::shown_command_line(GetParam().pieces), GetParam().shown);
}

// A single quote cannot stand inside single quotes, so the quotes are closed, an escaped quote is
// added and they are opened again. An empty piece needs its own pair of quotes, or a shell would
// drop it. The literal with the escape byte is split in two because a hex escape takes in every
// hex digit after it, and b is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownCommandLine,
    testing::Values(CommandLineCase{"plain_pieces_as_they_are", {"/b/bin/yix", "hook-check"}, "/b/bin/yix hook-check"},
                    CommandLineCase{"empty_spaced_and_quoted_pieces_quoted",
                                    {"valgrind", "", "a b", "it's"},
                                    "valgrind '' 'a b' 'it'\\''s'"},
                    CommandLineCase{"control_characters_shown",
                                    {"a\x1B"
                                     "b"},
                                    "'a\\x1Bb'"}),
    unit_test::ByLabel());

// Base run that the tests below copy and alter. Status, output streams and duration keep their
// defaults, so a case that expects them in its text must set them.
HookRun beside_program_run() {
  HookRun run;
  run.binary = {"/b/bin/yix", BinarySource::beside_program};
  run.command_line = {"/b/bin/yix", "hook-check"};
  run.stdin_bytes = "{}";
  return run;
}

struct TranscriptCase {
  const char* label;
  HookRun run;
  std::string transcript;
};

class FormatTranscript : public testing::TestWithParam<TranscriptCase> {};

TEST_P(FormatTranscript, HasTheDocumentedLayout) {
  EXPECT_EQ(fixture::format_transcript(GetParam().run), GetParam().transcript);
}

// Each run is built by changing named fields of the base run, so a field that a case does not
// touch must show its default. The launcher line, for instance, is expected only in the case that
// sets a launcher.
std::vector<TranscriptCase> transcript_cases() {
  HookRun through_launcher = beside_program_run();
  through_launcher.binary.source = BinarySource::path_variable;
  through_launcher.launcher = "valgrind -q";
  through_launcher.command_line = {"valgrind", "-q", "/b/bin/yix", "hook-check"};
  // The 14 bytes in the expected text are raw ones: 9 for the first line with its line feed and 5
  // for the escape sequence, which takes more room once shown. The stream ends without a line
  // feed, yet the transcript must still end that line.
  through_launcher.output = HookOutput{ExitStatus(W_EXITCODE(3, 0)), "", "line one\n\x1B[31m"};
  through_launcher.duration = std::chrono::microseconds(2500);

  HookRun interrupted = beside_program_run();
  interrupted.output = HookOutput{ExitStatus(W_EXITCODE(0, SIGKILL)), "partial\n", ""};
  interrupted.duration = milliseconds(1250);
  interrupted.stopped = StopReason::interrupted;

  // Copied from the interrupted run, so the two expected texts differ only in the reason for the
  // kill. The time limit is set because this reason states it.
  HookRun at_deadline = interrupted;
  at_deadline.stopped = StopReason::deadline;
  at_deadline.time_limit = std::chrono::seconds(2);

  // With started false the heading gives neither a status nor a duration, and it names the time
  // limit without its value, so none is set here.
  HookRun not_started = beside_program_run();
  not_started.started = false;
  not_started.stopped = StopReason::deadline;

  return {
      {"exit_code_launcher_and_streams", through_launcher,
       "=== yix hook-check: exit status: 3 after 2.5 ms\n"
       "command: valgrind -q /b/bin/yix hook-check\n"
       "binary: /b/bin/yix (from QOR_BIN_EXE_yix)\n"
       "launcher: 'valgrind -q' (from " +
           fixture::launcher_variable_name() +
           ")\n"
           "stdin (2 bytes):\n"
           "| {}\n"
           "stdout (0 bytes)\n"
           "stderr (14 bytes):\n"
           "| line one\n"
           "| \\x1B[31m\n"},
      {"killed_on_interruption", interrupted,
       "=== yix hook-check: signal: 9 (SIGKILL) after 1.25 s; killed when the run was interrupted\n"
       "command: /b/bin/yix hook-check\n"
       "binary: /b/bin/yix (beside the program)\n"
       "stdin (2 bytes):\n"
       "| {}\n"
       "stdout (8 bytes):\n"
       "| partial\n"
       "stderr (0 bytes)\n"},
      {"killed_at_the_time_limit", at_deadline,
       "=== yix hook-check: signal: 9 (SIGKILL) after 1.25 s; killed at the test's time limit of 2 s\n"
       "command: /b/bin/yix hook-check\n"
       "binary: /b/bin/yix (beside the program)\n"
       "stdin (2 bytes):\n"
       "| {}\n"
       "stdout (8 bytes):\n"
       "| partial\n"
       "stderr (0 bytes)\n"},
      {"not_started", not_started,
       "=== yix hook-check: not started: the test's time limit had run out\n"
       "command: /b/bin/yix hook-check\n"
       "binary: /b/bin/yix (beside the program)\n"
       "stdin (2 bytes):\n"
       "| {}\n"
       "stdout (0 bytes)\n"
       "stderr (0 bytes)\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTranscript, testing::ValuesIn(transcript_cases()), unit_test::ByLabel());

// This plain test can share its suite name with the parameterized one because GoogleTest registers
// the latter as Cases/FormatTranscript.
TEST(FormatTranscript, LongStreamIsCutWithANoteOfWhatWasLeftOut) {
  HookRun run = beside_program_run();
  run.output.stdout_bytes = std::string(std::size_t{100} * 1024, 'x');
  const std::string transcript = fixture::format_transcript(run);
  // Exact only because x is a one-byte character: neither cut has to move to a character boundary,
  // so the kept bytes fill the whole limit.
  const std::size_t left_out = run.output.stdout_bytes.size() - fixture::TRANSCRIPT_STREAM_BYTES;
  EXPECT_NE(transcript.find("\n| [... " + std::to_string(left_out) + " bytes left out ...]\n"), std::string::npos);
  // The 512 bytes leave room for the heading lines, the line prefixes and the note.
  EXPECT_LT(transcript.size(), fixture::TRANSCRIPT_STREAM_BYTES + 512);
}

// The signal is handed to stop_message beside the run. The deadline cases pass 0, since their
// messages name no signal.
struct StopMessageCase {
  const char* label;
  std::optional<StopReason> reason;
  bool started;
  int signal;
  std::string message;
};

class StopMessage : public testing::TestWithParam<StopMessageCase> {};

// The limit of 5 s is set in every case, so the interrupted ones also show that it stays out of
// their message.
TEST_P(StopMessage, SaysWhatStoppedTheRun) {
  HookRun run = beside_program_run();
  run.stopped = GetParam().reason;
  run.started = GetParam().started;
  run.time_limit = std::chrono::seconds(5);
  EXPECT_EQ(fixture::stop_message(run, GetParam().signal), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopMessage,
    testing::Values(StopMessageCase{"deadline", StopReason::deadline, true, 0,
                                    "yix hook-check timed out after 5 s; killed its process group"},
                    StopMessageCase{"deadline_before_the_start", StopReason::deadline, false, 0,
                                    "yix hook-check not started: the test's time limit of 5 s had run out"},
                    StopMessageCase{"interrupted", StopReason::interrupted, true, SIGTERM,
                                    "yix hook-check interrupted by SIGTERM; killed its process group"},
                    StopMessageCase{"interrupted_before_the_start", StopReason::interrupted, false, SIGINT,
                                    "yix hook-check not started: the run was interrupted by SIGINT"}),
    unit_test::ByLabel());

}  // namespace
