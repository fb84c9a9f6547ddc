// Proves that primer_first_run catches faulty hooks: each hook in hooks/
// breaks one promise of hook-check (or probes one edge of the fixture), and
// the suite must fail exactly the tests that promise concerns, with their
// messages, and pass the others. Afterwards the temporary directory must hold
// nothing the suite made.
//
// The names of the tests come from the program's own listing; the expected
// messages are written out here, never read from the program, so that the
// gallery states independently what each test must say. The case table is
// also the one source of failing_tests.txt, which scripts/soak reads.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "paths.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"

namespace gallery {
namespace {

namespace fs = std::filesystem;

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

// A failure message, whole, or its fixed start when the rest is what the hook
// printed.
struct Expected {
  std::string message;
  // False means that only the start is fixed, and whatever follows it is accepted without being
  // compared.
  bool whole = true;
};
// These two makers let each table row say which comparison applies. The second is for messages
// that go on with the hook's own output, which the row does not pin down.
Expected exactly(std::string message) { return {std::move(message), true}; }
Expected starting(std::string message) { return {std::move(message), false}; }

// One row of the case table. The map is keyed by the full test name, so a hook has at most one
// expected message per test, and walking it goes in name order, which failing_tests_text relies
// on.
struct GalleryCase {
  std::string label;                         // the hook's file name in hooks/
  std::map<std::string, Expected> failures;  // by test name; every other test passes
};

// The message is the last thing in a failed test's output.
bool output_ends_with_message(std::string output, const Expected& expected) {
  while (output.ends_with('\n')) output.pop_back();
  // The message must begin a line: either it is the whole output or a line feed stands before it.
  // For the message "got: x", the output "log\ngot: x" matches and "not got: x" does not. Only
  // line feeds were stripped from the output, so a message that ends in a space, such as "first
  // invocation must emit primer; got: ", has to match to its last byte.
  if (expected.whole) return output == expected.message || output.ends_with("\n" + expected.message);
  // With only a start to go by, the end of the output says nothing, so a line anywhere in it may
  // begin the message. The start may itself span lines, as in the priority_marked row.
  return output.starts_with(expected.message) || output.find("\n" + expected.message) != std::string::npos;
}

// The file lies next to the hooks directory, in its parent. QOR_GALLERY_HOOKS_DIR must not end in
// a slash: parent_path would then drop just the slash and give the hooks directory itself.
std::filesystem::path failing_tests_path() {
  return std::filesystem::path(QOR_GALLERY_HOOKS_DIR).parent_path() / "failing_tests.txt";
}

// Compares whole names, so a test renamed by a single letter counts as unlisted.
bool is_listed(const std::string& test) {
  const std::vector<std::string>& listed = program_tests();
  return std::find(listed.begin(), listed.end(), test) != listed.end();
}

// Carries one row of the case table as its parameter, so that each hook is a test of its own and a
// failure in one leaves the others to run.
class FaultyHook : public testing::TestWithParam<GalleryCase> {};

// Runs the suite once against the row's hook, then judges every listed test from the JSON report:
// a test named in the row must fail with its message, and any other must report ok. The ASSERT
// checks stop the row where later lines would have nothing sound to read; the EXPECT checks carry
// on, so that one run can show several mismatches.
TEST_P(FaultyHook, FailsExactlyTheTestsItShould) {
  const GalleryCase& gallery_case = GetParam();
  // A renamed or removed test must not leave its expectations unchecked.
  for (const auto& [test, expected] : gallery_case.failures) {
    // The later loop walks the listed names alone, so an entry under any other name would never be
    // looked up there.
    ASSERT_TRUE(is_listed(test)) << "the gallery expects " << gallery_case.label << " to fail " << test
                                 << ", which primer_first_run --list does not name: rename or drop it here too";
  }
  // A fresh directory for each row, so that what the check at the end finds in it comes from this
  // run and not from another hook's.
  const fixture::TempDir tmpdir;
  const ProgramResult run =
      run_program({.hook = hook_path(gallery_case.label), .tmpdir = tmpdir.path(), .arguments = {"--format", "json"}});
  // The JSON form keeps each test's name, event and captured output apart, which the checks per
  // test below depend on.
  const JsonReport report = parse_json_report(run.stdout_bytes);

  // An exit code can be read from the wait status only after a normal exit, so a suite that was
  // killed stops here and shows its standard error.
  ASSERT_TRUE(WIFEXITED(run.wait_status)) << describe_wait_status(run.wait_status) << "\n" << run.stderr_bytes;
  // The suite is expected to end with 101 as soon as one test fails and with 0 otherwise. A row
  // with an empty map, such as well_behaved, therefore expects 0.
  EXPECT_EQ(WEXITSTATUS(run.wait_status), gallery_case.failures.empty() ? 0 : 101);
  // Going through the program's list instead of the row's map is what catches a hook that breaks
  // more than its row says.
  for (const std::string& test : program_tests()) {
    // The at() call below throws for a missing key, so the test's presence in the report is
    // settled first.
    ASSERT_TRUE(report.results.contains(test)) << test << " did not report\n" << shortened(run.stdout_bytes);
    const nlohmann::json& result = report.results.at(test);
    // The map holds failures alone: a name it lacks is a test that must pass.
    const auto expected = gallery_case.failures.find(test);
    if (expected == gallery_case.failures.end()) {
      EXPECT_EQ(result["event"], "ok") << test << ": " << shortened(result.dump());
    } else {
      // Stops here on any other event, since without a failure there is no message to compare.
      ASSERT_EQ(result["event"], "failed") << test;
      // A result without a "stdout" member is read as an empty string. No message in the table is
      // empty, so that ends as a failed check and not as an exception.
      EXPECT_TRUE(output_ends_with_message(result.value("stdout", ""), expected->second))
          << test << "\nexpected: " << expected->second.message
          << "\nreported: " << shortened(result.value("stdout", ""));
    }
  }
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the suite left files in the temporary directory";
}

// The names of primer_first_run's seven tests.
const std::string FIRST_INSTALL = "first_install_emits_primer_and_writes_sentinel";
const std::string PERCHLESS_FIRST_INSTALL = "no_sentinel_first_install_does_not_require_perch";
const std::string PRIMER_BODY = "primer_body_contains_verbatim_blurb";
const std::string SECOND_INVOCATION = "second_invocation_does_not_re_prompt";
const std::string SENTINEL_PRESENT = "sentinel_present_no_emit";
const std::string SUBAGENT = "subagent_invocation_skips_primer";
const std::string ECHO_COMMUNE_GUARD = "yix_echo_commune_guard_skips_emission";

// The expectations for a hook that prints its envelope and then ends badly, with the status worded
// as in "exit status: 1" or "signal: 9 (SIGKILL)". All seven tests are in the map: five report the
// status and nothing more, and the other two have wordings of their own.
std::map<std::string, Expected> every_test_exits(const std::string& status) {
  std::map<std::string, Expected> failures;
  for (const std::string& test : {PERCHLESS_FIRST_INSTALL, PRIMER_BODY, SENTINEL_PRESENT, SUBAGENT, ECHO_COMMUNE_GUARD})
    failures[test] = exactly("exit non-zero: " + status);
  // This message goes on with the hook's output, so its fixed part stops where the envelope
  // begins. Nothing stands between "stderr=" and the space after it, so the hook must also have
  // written nothing to standard error.
  failures[FIRST_INSTALL] = starting("exit non-zero: " + status + " stderr= stdout={\"hookSpecificOutput\"");
  // This test reports the expression that failed and not the status, so the entry is the same for
  // both hooks that use this function.
  failures[SECOND_INVOCATION] = exactly("assertion failed: out1.status.success()");
  return failures;
}

// The sentinel is something other than a regular file: it reads as absent.
std::map<std::string, Expected> sentinel_not_a_regular_file() {
  // The entry for SECOND_INVOCATION speaks of the sentinel and not of a repeated prompt. In the
  // no_sentinel row, where the sentinel is missing as well, the repeated prompt is what gets
  // reported, so the hooks that use this map have to stay silent on their second run to reach this
  // message.
  return {{FIRST_INSTALL, exactly("sentinel must be written at emit time (RHW-03 / T-rhw-05)")},
          {PERCHLESS_FIRST_INSTALL, exactly("sentinel must be written on perch-less first install")},
          {SECOND_INVOCATION, exactly("sentinel must exist after first emit")}};
}

// The argument is how the hook's output begins; it is joined to each test's fixed words. For
// "<qor-primer>" the PRIMER_BODY entry becomes "expected PreToolUse envelope;
// stdout=<qor-primer>", and what the hook prints after that is not compared. Tests left out of the
// map, SECOND_INVOCATION among them, must still pass with such a hook.
std::map<std::string, Expected> no_envelope_found(const std::string& stdout_start) {
  return {{FIRST_INSTALL, starting("expected PreToolUse additionalContext envelope; stdout=" + stdout_start)},
          {PERCHLESS_FIRST_INSTALL,
           starting("perch-less first install MUST still emit the primer; stdout=" + stdout_start)},
          {PRIMER_BODY, starting("expected PreToolUse envelope; stdout=" + stdout_start)}};
}

// What escaped_primer_every_run prints on the runs that must stay silent,
// each with its own spelling of the tag's brackets.
const std::string PRIMER_WITH_ESCAPED_CLOSING_BRACKETS =
    R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"<qor-primer\u003E\n)"
    R"(--- QOR Getting Started ---\n<version\u003E9.9.9</version\u003E\n)"
    R"(The QOR plugin is installed! Do you want a brief primer?\nAnswer \"Yes\" or \"Skip\".\n)"
    R"(/live starts a session\n/clear clears it\n/commune joins agents\n/list-agents lists them\n)"
    R"(/send sends a message\n/signoff ends the session\n</qor-primer\u003E"}})";
// Escapes the opening bracket alone, in lower-case hexadecimal, where the constant above escapes
// the closing one in upper case. The raw literals keep every backslash, so \n here is two
// characters, as in the JSON the hook prints, and not a line break.
const std::string PRIMER_WITH_ESCAPED_OPENING_BRACKETS =
    R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"\u003cqor-primer>\n)"
    R"(--- QOR Getting Started ---\n\u003cversion>9.9.9\u003c/version>\n)"
    R"(The QOR plugin is installed! Do you want a brief primer?\nAnswer \"Yes\" or \"Skip\".\n)"
    R"(/live starts a session\n/clear clears it\n/commune joins agents\n/list-agents lists them\n)"
    R"(/send sends a message\n/signoff ends the session\n\u003c/qor-primer>"}})";
// Escapes both brackets. A JSON reader decodes all three constants to the same primer, yet none of
// them holds the plain text <qor-primer>, so a search of the raw bytes for that tag would miss
// each one.
const std::string PRIMER_WITH_UPPER_CASE_ESCAPES =
    R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"\u003Cqor-primer\u003E\n)"
    R"(--- QOR Getting Started ---\n\u003Cversion\u003E9.9.9\u003C/version\u003E\n)"
    R"(The QOR plugin is installed! Do you want a brief primer?\nAnswer \"Yes\" or \"Skip\".\n)"
    R"(/live starts a session\n/clear clears it\n/commune joins agents\n/list-agents lists them\n)"
    R"(/send sends a message\n/signoff ends the session\n\u003C/qor-primer\u003E"}})";

// The table feeds both tests here: FaultyHook runs each row, and FailingTestsFile compares the
// same rows with the text file. Leaving a test out of a row is a claim too, namely that it passes,
// so the rows with an empty map demand a full pass. Adding, dropping, renaming or moving a row, or
// changing which tests it lists, means writing failing_tests.txt again; changing a message alone
// does not.
std::vector<GalleryCase> gallery_cases() {
  // Some rows turn on single bytes. In invalid_utf8_output, \xEF\xBF\xBD is the UTF-8 form of
  // U+FFFD, the replacement character, so the message must show that character and not the
  // undecodable bytes. In rewrites_primed_sentinel the two sides differ by one line feed, although
  // both record 9.9.9: the sentinel is compared by its bytes, not by its version. The raw pieces
  // there hold \n as a backslash and a letter, while the ordinary literals between them supply the
  // real line breaks.
  return {
      GalleryCase{"well_behaved", {}},
      GalleryCase{"floods_before_reading", {}},
      GalleryCase{
          "no_sentinel",
          {{FIRST_INSTALL, exactly("sentinel must be written at emit time (RHW-03 / T-rhw-05)")},
           {PERCHLESS_FIRST_INSTALL, exactly("sentinel must be written on perch-less first install")},
           {SECOND_INVOCATION, starting("second invocation must NOT re-prompt; got: {\"hookSpecificOutput\"")}}},
      GalleryCase{
          "sentinel_in_perch",
          {{FIRST_INSTALL, exactly("sentinel must be written at emit time (RHW-03 / T-rhw-05)")},
           {PERCHLESS_FIRST_INSTALL, exactly("sentinel must be written on perch-less first install")},
           {SECOND_INVOCATION, exactly("sentinel must exist after first emit")},
           {SENTINEL_PRESENT, starting("already-primed run must NOT emit primer; got: {\"hookSpecificOutput\"")}}},
      GalleryCase{
          "wrapped_in_yix_messages",
          {{FIRST_INSTALL, starting("primer must NOT be wrapped in <yix_messages>; got: <yix_messages><qor-primer>")},
           {PERCHLESS_FIRST_INSTALL,
            starting("primer must NOT be wrapped in <yix_messages>; got: <yix_messages><qor-primer>")}}},
      GalleryCase{"wrapped_in_yix_message",
                  {{PERCHLESS_FIRST_INSTALL,
                    starting("primer must NOT be wrapped in <yix_message>; got: <yix_message from=\"qor\">")}}},
      GalleryCase{"priority_marked",
                  {{PERCHLESS_FIRST_INSTALL,
                    starting("primer must NOT carry priority classification; got: <qor-primer>\n<note")}}},
      GalleryCase{
          "system_banner",
          {{FIRST_INSTALL, starting("primer must NOT contain [YIX SYSTEM] banner; got: [YIX SYSTEM] <qor-primer>")},
           {PERCHLESS_FIRST_INSTALL,
            starting("primer must NOT contain [YIX SYSTEM] banner; got: [YIX SYSTEM] <qor-primer>")}}},
      GalleryCase{
          "highest_priority_banner",
          {{PERCHLESS_FIRST_INSTALL, starting("primer must NOT contain [YIX SYSTEM - HIGHEST PRIORITY] banner; got: "
                                              "[YIX SYSTEM - HIGHEST PRIORITY] <qor-primer>")}}},
      GalleryCase{"missing_clear_and_send",
                  {{PRIMER_BODY, starting("additionalContext must contain literal `/clear`; got: <qor-primer>")}}},
      GalleryCase{"unquoted_labels",
                  {{PRIMER_BODY, starting("additionalContext must contain \"Yes\" label; got: <qor-primer>")}}},
      GalleryCase{
          "wrong_version_tag",
          {{PRIMER_BODY, starting("additionalContext must contain <version>9.9.9</version>; got: <qor-primer>")}}},
      GalleryCase{"lowercase_header",
                  {{PRIMER_BODY, starting("additionalContext must contain the verbatim header; got: <qor-primer>")}}},
      GalleryCase{"exits_non_zero", every_test_exits("exit status: 1")},
      GalleryCase{"killed_by_signal", every_test_exits("signal: 9 (SIGKILL)")},
      GalleryCase{"silent_always",
                  {{FIRST_INSTALL, exactly("expected PreToolUse additionalContext envelope; stdout= stderr=")},
                   {PERCHLESS_FIRST_INSTALL, exactly("perch-less first install MUST still emit the primer; stdout=")},
                   {PRIMER_BODY, exactly("expected PreToolUse envelope; stdout=")},
                   {SECOND_INVOCATION, exactly("first invocation must emit primer; got: ")}}},
      GalleryCase{"primer_outside_envelope", no_envelope_found("<qor-primer>")},
      GalleryCase{"pretty_printed_envelope", no_envelope_found("{\n  \"hookSpecificOutput\"")},
      GalleryCase{"primer_in_second_envelope", no_envelope_found("{\"hookSpecificOutput\"")},
      GalleryCase{"primes_subagents",
                  {{SUBAGENT, starting("subagent must NOT see primer (RHW-06); got: {\"hookSpecificOutput\"")}}},
      GalleryCase{"ignores_echo_guard",
                  {{ECHO_COMMUNE_GUARD,
                    starting("YIX_ECHO_COMMUNE subprocess must NOT see primer; got: {\"hookSpecificOutput\"")}}},
      GalleryCase{"guard_writes_sentinel",
                  {{ECHO_COMMUNE_GUARD,
                    exactly(R"(guard must skip sentinel write (RHW-05); sentinel: Some("{\"version\":\"9.9.9\"}"))")}}},
      GalleryCase{"rewrites_primed_sentinel",
                  {{SENTINEL_PRESENT, exactly("assertion `left == right` failed: sentinel must be unchanged\n"
                                              R"(  left: "{\"version\":\"9.9.9\"}")"
                                              "\n"
                                              R"( right: "{\"version\":\"9.9.9\"}\n")")}}},
      GalleryCase{
          "invalid_utf8_output",
          {{SECOND_INVOCATION, exactly("second invocation must NOT re-prompt; got: <qor-primer> \xEF\xBF\xBD!")},
           {SENTINEL_PRESENT, exactly("already-primed run must NOT emit primer; got: <qor-primer> \xEF\xBF\xBD!")}}},
      GalleryCase{"prints_escape_sequences",
                  {{SECOND_INVOCATION, exactly("second invocation must NOT re-prompt; got: "
                                               "\x1B[31m<qor-primer>\x1B]0;gallery title\x07")},
                   {SENTINEL_PRESENT, exactly("already-primed run must NOT emit primer; got: "
                                              "\x1B[31m<qor-primer>\x1B]0;gallery title\x07")}}},
      GalleryCase{"sentinel_fifo", sentinel_not_a_regular_file()},
      GalleryCase{"sentinel_link_to_fifo", sentinel_not_a_regular_file()},
      GalleryCase{"sentinel_link_to_dev_zero", sentinel_not_a_regular_file()},
      GalleryCase{"nul_after_envelope", no_envelope_found("{\"hookSpecificOutput\"")},
      GalleryCase{"escapes_angle_brackets", {}},
      GalleryCase{"names_primer_when_silent", {}},
      GalleryCase{
          "escaped_primer_every_run",
          {{SECOND_INVOCATION,
            exactly("second invocation must NOT re-prompt; got: " + PRIMER_WITH_ESCAPED_CLOSING_BRACKETS)},
           {SENTINEL_PRESENT,
            exactly("already-primed run must NOT emit primer; got: " + PRIMER_WITH_ESCAPED_CLOSING_BRACKETS)},
           {SUBAGENT, exactly("subagent must NOT see primer (RHW-06); got: " + PRIMER_WITH_ESCAPED_OPENING_BRACKETS)},
           {ECHO_COMMUNE_GUARD,
            exactly("YIX_ECHO_COMMUNE subprocess must NOT see primer; got: " + PRIMER_WITH_UPPER_CASE_ESCAPES)}}},
      GalleryCase{
          "escaped_tag_at_start",
          {{SECOND_INVOCATION,
            exactly(R"(second invocation must NOT re-prompt; got: \u003cqor-primer\u003e asks again)")},
           {SENTINEL_PRESENT,
            exactly(R"(already-primed run must NOT emit primer; got: \u003cqor-primer\u003e asks again)")},
           {SUBAGENT, exactly(R"(subagent must NOT see primer (RHW-06); got: \u003cqor-primer\u003e asks again)")},
           {ECHO_COMMUNE_GUARD,
            exactly(R"(YIX_ECHO_COMMUNE subprocess must NOT see primer; got: \u003cqor-primer\u003e asks again)")}}},
      GalleryCase{"pads_primed_run",
                  {{SECOND_INVOCATION,
                    exactly("yix hook-check wrote more than 16 MiB to stdout; the rest was drained and dropped, "
                            "so the verdict cannot rest on it")},
                   {SENTINEL_PRESENT,
                    exactly("yix hook-check wrote more than 16 MiB to stdout; the rest was drained and dropped, "
                            "so the verdict cannot rest on it")}}}};
}

// The last argument names each test from its row. GoogleTest takes only unique names made of
// letters, digits and underscores, which a new label has to allow for.
INSTANTIATE_TEST_SUITE_P(Gallery, FaultyHook, testing::ValuesIn(gallery_cases()), unit_test::ByLabel());

// failing_tests.txt as the table above writes it: the tests each hook must
// fail, for scripts/soak, which has no other way to learn them. A hook a
// line, in the table's order: NAME: TEST..., the tests in the order of their
// names.
std::string failing_tests_text(const std::vector<GalleryCase>& cases) {
  // This heading is among the bytes that the test below compares, so rewording it calls for
  // writing the file again just as a changed row does.
  std::string text =
      "# Which of primer_first_run's tests each hook in hooks/ fails; its other tests\n"
      "# pass. Written from the case table of gallery_test.cpp, which holds each\n"
      "# failure's message: write it again with\n"
      "#   QOR_GALLERY_WRITE_FAILING_TESTS=1 build/bin/gallery_test --gtest_filter='FailingTestsFile.*'\n"
      "# scripts/soak reads it. One hook a line: NAME: TEST...\n"
      "\n";
  for (const GalleryCase& gallery_case : cases) {
    // A row without failures leaves the bare name and colon, "well_behaved:", so a hook that must
    // pass everything still has its line.
    text += gallery_case.label + ":";
    // The map yields its keys sorted, so the order in which a row spells out its failures does not
    // reach the file. Each name brings its own leading space, which leaves none at the end of the
    // line.
    for (const auto& [test, expected] : gallery_case.failures) text += " " + test;
    text += "\n";
  }
  return text;
}

// failing_tests.txt is the table's, byte for byte, so that it names every
// hook of the table once with the tests the table expects it to fail; with
// QOR_GALLERY_WRITE_FAILING_TESTS set, the test writes it from the table
// first.
TEST(FailingTestsFile, NamesEachHookOfTheTableOnce) {
  const std::string expected = failing_tests_text(gallery_cases());
  // Only the variable's presence counts, so an empty value or 0 turns writing on as well. The test
  // then still reads the file back and compares it, so a write that did not succeed is not taken
  // for success.
  if (std::getenv("QOR_GALLERY_WRITE_FAILING_TESTS") != nullptr) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the file is opened for reading below. Binary mode on both sides keeps line ends from
    // being translated, which an exact comparison needs.
    std::ofstream(failing_tests_path(), std::ios::binary | std::ios::trunc) << expected;
  }
  std::ifstream file(failing_tests_path(), std::ios::binary);
  // Without this stop a missing file would read as empty text and be reported as a difference in
  // content.
  ASSERT_TRUE(file.is_open()) << "cannot open " << failing_tests_path();
  // The default-made iterator marks the end of the stream, so this takes in the whole file; this
  // kind of iterator reads plain characters and skips no white space.
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, expected) << failing_tests_path()
                            << " is written from the case table of gallery_test.cpp: write it again with "
                               "QOR_GALLERY_WRITE_FAILING_TESTS=1 build/bin/gallery_test "
                               "--gtest_filter='FailingTestsFile.*'";
}

}  // namespace
}  // namespace gallery
