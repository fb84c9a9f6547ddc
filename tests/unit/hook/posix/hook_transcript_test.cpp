// The transcript of a hook run: its exact layout, the lossy and escaped text
// of the streams, the cut in the middle of a long stream, and the command
// line as a shell would read it back.

#include "support/hook/hook_transcript.hpp"

#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/hook/launcher.hpp"
#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

using fixture::BinarySource;
using fixture::ExitStatus;
using fixture::HookOutput;
using fixture::HookRun;
using fixture::process::StopReason;
using std::chrono::milliseconds;

// One stream and the text it must turn into. The byte members are std::string so that a case can
// hold a NUL. GoogleTest builds the test's name from the label, so each label must be unique in
// its suite and use only letters, digits and underscores.
struct ExcerptCase {
  const char* label;
  std::string bytes;
  std::size_t max_bytes;
  std::string shown;
};

class VisibleExcerptOnPosix : public testing::TestWithParam<ExcerptCase> {};

// The limit counts bytes of the stream, not of the text shown: escapes and the note about the cut
// come on top of it.
TEST_P(VisibleExcerptOnPosix, ShowsTheBytesSafelyAndCutsLongOnes) {
  EXPECT_EQ(fixture::visible_excerpt(GetParam().bytes, GetParam().max_bytes), GetParam().shown);
}

// Half of the limit is kept at each end: 20 bytes with a limit of 8 keep 4 and 4 and leave out 12.
// Where a half would split a character, the whole character goes: 6 two-byte characters with a
// limit of 6 would keep 3 bytes a side, so each side keeps 2 and 8 are left out. The NUL case
// passes its length, 4, because a string built from a plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleExcerptOnPosix,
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

// The pieces are separate arguments, already split, so a space inside one has to come out quoted
// and an empty one has to stay visible as ''.
struct CommandLineCase {
  const char* label;
  std::vector<std::string> pieces;
  std::string shown;
};

class ShownCommandLineOnPosix : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ShownCommandLineOnPosix, ReadsBackTheSameInAShell) {
  EXPECT_EQ(fixture::shown_command_line(GetParam().pieces), GetParam().shown);
}

// A single quote can't stand inside single quotes, so "it's" closes the quotes, adds an escaped
// quote and opens them again. The literal with \x1B is in two parts because a hex escape takes
// every hex digit after it, and "b" is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownCommandLineOnPosix,
    testing::Values(CommandLineCase{"plain_pieces_as_they_are", {"/b/bin/yix", "hook-check"}, "/b/bin/yix hook-check"},
                    CommandLineCase{"empty_spaced_and_quoted_pieces_quoted",
                                    {"valgrind", "", "a b", "it's"},
                                    "valgrind '' 'a b' 'it'\\''s'"},
                    CommandLineCase{"control_characters_shown",
                                    {"a\x1B"
                                     "b"},
                                    "'a\\x1Bb'"}),
    unit_test::ByLabel());

// The base that the tests below copy and then change, returned by value so that no case affects
// another. Its output, duration and stop reason keep their defaults.
HookRun beside_program_run() {
  HookRun run;
  run.binary = {"/b/bin/yix", BinarySource::beside_program};
  run.command_line = {"/b/bin/yix", "hook-check"};
  // The same string as the value of QOR_HOME below. The reproduce line writes "$home" for a
  // variable that holds the home, so a case that changes one must change both.
  run.home = "/h";
  run.working_directory = "/w";
  // A name with std::nullopt is one removed from the environment. It gets an "env removed" line
  // but no place in the reproduce line, where env -i already starts from nothing.
  run.environment = {{"QOR_HOME", "/h"}, {"YIX_ECHO_COMMUNE", "1"}, {"YIX_SESSION_ID", std::nullopt}};
  run.stdin_bytes = "{}";
  return run;
}

// The lines every run of beside_program_run() shows of its environment.
const std::string ENVIRONMENT_LINES =
    "env set: QOR_HOME=/h\n"
    "env set: YIX_ECHO_COMMUNE=1\n"
    "env removed: YIX_SESSION_ID\n";
// Without its "home before: " or "home after: " label, so that one constant serves both lines.
const std::string EMPTY_HOME = "sentinel absent; perch yixery/ absent; no other entries\n";
// In the raw strings \n stays a backslash and an n, for the shell's printf to read; the real line
// end is added separately. The new home is named on standard error, which leaves standard output
// to the program, and the parentheses keep the cd in a subshell.
const std::string REPRODUCE_LINE =
    R"(reproduce: home=$(mktemp -d) && printf 'home: %s\n' "$home" >&2 && (cd -- /w && printf '{}' | )"
    R"(env -i PATH="$PATH" QOR_HOME="$home" YIX_ECHO_COMMUNE=1 /b/bin/yix hook-check))"
    "\n";

// Seven entries besides the sentinel and the perch: five are named.
fixture::HomeSnapshot crowded_home() {
  fixture::HomeSnapshot home;
  home.sentinel = fixture::HomeEntry{"last-seen-version.json", fixture::EntryKind::fifo, 0};
  home.perch = true;
  home.others = {{".lock", fixture::EntryKind::regular, 0},
                 {"a b", fixture::EntryKind::directory, 0},
                 {"link", fixture::EntryKind::symlink, 0},
                 {"pipe", fixture::EntryKind::fifo, 0},
                 {"tmp.1", fixture::EntryKind::regular, 12}};
  // Set apart from the length of the list: 7 counted less 5 named gives the "... and 2 more" line.
  home.other_count = 7;
  return home;
}

struct TranscriptCase {
  const char* label;
  HookRun run;
  std::string transcript;
};

class FormatTranscriptOnPosix : public testing::TestWithParam<TranscriptCase> {};

TEST_P(FormatTranscriptOnPosix, HasTheDocumentedLayout) {
  EXPECT_EQ(fixture::format_transcript(GetParam().run), GetParam().transcript);
}

// Each run starts from the base and changes only what its case is about, then is paired with the
// whole expected text, so any change of layout shows up here.
std::vector<TranscriptCase> transcript_cases() {
  HookRun through_launcher = beside_program_run();
  through_launcher.binary.source = BinarySource::path_variable;
  through_launcher.launcher = "valgrind -q";
  // The launcher's words stand here as separate arguments and print unquoted, while the launcher
  // member is one string with a space and prints as 'valgrind -q'.
  through_launcher.command_line = {"valgrind", "-q", "/b/bin/yix", "hook-check"};
  // W_EXITCODE(3, 0) packs a wait status for a normal exit with code 3. The stream is 9 + 5 = 14
  // bytes, and the transcript gives that raw count although the escape byte is shown as four
  // characters. The last line has no line end of its own, yet the next heading still starts on a
  // new line.
  through_launcher.output = HookOutput{ExitStatus(W_EXITCODE(3, 0)), "", "line one\n\x1B[31m"};
  through_launcher.duration = std::chrono::microseconds(2500);
  through_launcher.home_before.sentinel = fixture::HomeEntry{"last-seen-version.json", fixture::EntryKind::regular, 21};
  // 19 bytes of JSON, a line end and a byte that is not UTF-8 make the 21 given above. The home
  // line shows the last byte as a replacement character, but the reproduce line keeps it exactly,
  // as octal \377.
  through_launcher.home_before.sentinel_bytes = "{\"version\":\"9.9.9\"}\n\xFF";
  // Only the state before the run is recreated: the perch and the other entries here appear under
  // "home after" and nowhere in the reproduce line.
  through_launcher.home_after = crowded_home();

  HookRun interrupted = beside_program_run();
  // With SIGKILL as the second argument the status means death by signal, so the first line reads
  // "signal: 9 (SIGKILL)" in place of an exit status.
  interrupted.output = HookOutput{ExitStatus(W_EXITCODE(0, SIGKILL)), "partial\n", ""};
  interrupted.duration = milliseconds(1250);
  interrupted.stopped = StopReason::interrupted;

  // Copied once the interrupted run is complete. The two differ only in the reason and the time
  // limit, which show on the first line alone, so both can share the text below.
  HookRun at_deadline = interrupted;
  at_deadline.stopped = StopReason::deadline;
  at_deadline.time_limit = std::chrono::seconds(2);

  // All but the first line of a run killed after writing "partial\n".
  const std::string killed_run_rest =
      "command: /b/bin/yix hook-check\n"
      "binary: /b/bin/yix (beside the program)\n" +
      ENVIRONMENT_LINES + "home before: " + EMPTY_HOME +
      "stdin (2 bytes):\n"
      "| {}\n"
      "stdout (8 bytes):\n"
      "| partial\n"
      "stderr (0 bytes)\n"
      "home after: " +
      EMPTY_HOME + REPRODUCE_LINE;

  HookRun not_started = beside_program_run();
  // A run that never started has no status or duration to show: the first line gives the reason
  // instead, and there is no "home after" line.
  not_started.started = false;
  not_started.stopped = StopReason::deadline;

  // A home under a directory whose name has a space: the line can be pasted.
  HookRun spaced_value = beside_program_run();
  spaced_value.home = "/h b";
  // The home changes together with its variable, so the "env set" line shows the quoted value
  // while the reproduce line stays the same as for the base run.
  spaced_value.environment = {{"QOR_HOME", "/h b"}, {"YIX_ECHO_COMMUNE", "1"}, {"YIX_SESSION_ID", std::nullopt}};
  spaced_value.output = HookOutput{ExitStatus(W_EXITCODE(0, 0)), "", ""};
  spaced_value.duration = milliseconds(3);

  return {
      {"exit_code_launcher_and_streams", through_launcher,
       "=== yix hook-check: exit status: 3 after 2.5 ms\n"
       "command: valgrind -q /b/bin/yix hook-check\n"
       "binary: /b/bin/yix (from QOR_BIN_EXE_yix)\n"
       "launcher: 'valgrind -q' (from " +
           fixture::launcher_variable_name() + ")\n" + ENVIRONMENT_LINES +
           "home before: sentinel \"{\\\"version\\\":\\\"9.9.9\\\"}\\n\xEF\xBF\xBD\"; perch yixery/ absent; "
           "no other entries\n"
           "stdin (2 bytes):\n"
           "| {}\n"
           "stdout (0 bytes)\n"
           "stderr (14 bytes):\n"
           "| line one\n"
           "| \\x1B[31m\n"
           "home after: sentinel a FIFO; perch yixery/ present; 7 other entries:\n"
           "| .lock (0 bytes)\n"
           "| 'a b'/\n"
           "| link (link)\n"
           "| pipe (FIFO)\n"
           "| tmp.1 (12 bytes)\n"
           "| ... and 2 more\n"
           R"(reproduce: home=$(mktemp -d) && printf 'home: %s\n' "$home" >&2 && )"
           R"((printf '{"version":"9.9.9"}\012\377' > "$home"/last-seen-version.json && )"
           R"(cd -- /w && printf '{}' | env -i PATH="$PATH" QOR_HOME="$home" YIX_ECHO_COMMUNE=1 )"
           R"(valgrind -q /b/bin/yix hook-check))"
           "\n"},
      {"killed_on_interruption", interrupted,
       "=== yix hook-check: signal: 9 (SIGKILL) after 1.25 s; killed when the run was interrupted\n" + killed_run_rest},
      {"killed_at_the_time_limit", at_deadline,
       "=== yix hook-check: signal: 9 (SIGKILL) after 1.25 s; killed at the test's time limit of 2 s\n" +
           killed_run_rest},
      {"not_started", not_started,
       "=== yix hook-check: not started: the test's time limit had run out\n"
       "command: /b/bin/yix hook-check\n"
       "binary: /b/bin/yix (beside the program)\n" +
           ENVIRONMENT_LINES + "home before: " + EMPTY_HOME +
           "stdin (2 bytes):\n"
           "| {}\n"
           "stdout (0 bytes)\n"
           "stderr (0 bytes)\n" +
           REPRODUCE_LINE},
      {"env_value_with_a_space_quoted", spaced_value,
       "=== yix hook-check: exit status: 0 after 3.0 ms\n"
       "command: /b/bin/yix hook-check\n"
       "binary: /b/bin/yix (beside the program)\n"
       "env set: QOR_HOME='/h b'\n"
       "env set: YIX_ECHO_COMMUNE=1\n"
       "env removed: YIX_SESSION_ID\n"
       "home before: " +
           EMPTY_HOME +
           "stdin (2 bytes):\n"
           "| {}\n"
           "stdout (0 bytes)\n"
           "stderr (0 bytes)\n"
           "home after: " +
           EMPTY_HOME + REPRODUCE_LINE},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTranscriptOnPosix, testing::ValuesIn(transcript_cases()), unit_test::ByLabel());

// The parameterized tests are registered as "Cases/FormatTranscriptOnPosix", so this plain test
// forms a suite of its own and needs no parameter.
TEST(FormatTranscriptOnPosix, LongStreamIsCutWithANoteOfWhatWasLeftOut) {
  HookRun run = beside_program_run();
  // What the transcript holds besides the stream.
  const std::size_t rest = fixture::format_transcript(run).size();
  // 102400 bytes of one-byte characters: no cut can fall inside a character, so the count left out
  // is exactly the size less the limit.
  run.output.stdout_bytes = std::string(std::size_t{100} * 1024, 'x');
  const std::string transcript = fixture::format_transcript(run);
  const std::size_t left_out = run.output.stdout_bytes.size() - fixture::TRANSCRIPT_STREAM_BYTES;
  EXPECT_NE(transcript.find("\n| [... " + std::to_string(left_out) + " bytes left out ...]\n"), std::string::npos);
  // The 512 bytes of slack cover what the long stream adds besides its own text: the note, the "|
  // " prefixes and the longer size in the heading. The size of the transcript with an empty
  // stream, taken before, is subtracted.
  EXPECT_LT(transcript.size() - rest, fixture::TRANSCRIPT_STREAM_BYTES + 512);
}

// The signal is the one that interrupted the run, not the one that killed the program; the
// deadline cases pass 0 and their messages name none.
struct StopMessageCase {
  const char* label;
  std::optional<StopReason> reason;
  bool started;
  int signal;
  std::string message;
};

class StopMessageOnPosix : public testing::TestWithParam<StopMessageCase> {};

TEST_P(StopMessageOnPosix, SaysWhatStoppedTheRun) {
  HookRun run = beside_program_run();
  run.stopped = GetParam().reason;
  run.started = GetParam().started;
  // Set for every case, though only the deadline messages mention it.
  run.time_limit = std::chrono::seconds(5);
  EXPECT_EQ(fixture::stop_message(run, GetParam().signal), GetParam().message);
}

// Both reasons are tried with the program started and not started, since only a started one has a
// process group to report as killed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopMessageOnPosix,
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
