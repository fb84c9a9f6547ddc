// primer_first_run: integration tests of the yix hook's first-run primer.
//
// Each test runs `yix hook-check` in a fresh temporary home with the package
// version forced to OVERRIDE_VERSION, and checks the exit status, what the
// hook printed and the sentinel file it left behind. The first run after
// installation must offer the primer and record that it did; every other
// run must stay silent.

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness/assertions.hpp"
#include "harness/run.hpp"
#include "os/process_start.hpp"
#include "support/hook/launcher.hpp"
#include "support/hook/run_hook_check.hpp"
#include "support/hook_envelope.hpp"
#include "support/sentinel_file.hpp"
#include "support/test_frame.hpp"
#include "text/help_columns.hpp"

namespace {

using fixture::extract_additional_context;
using fixture::HookOutput;
using fixture::OVERRIDE_VERSION;
using fixture::read_sentinel_file;
using fixture::run_hook_check;
using fixture::TestFrame;
using fixture::write_sentinel_file;
using harness::debug_form;

constexpr std::string_view PRIMER_TAG = "<qor-primer>";
constexpr std::array<std::string_view, 6> SLASH_COMMANDS = {"/live",        "/clear", "/commune",
                                                            "/list-agents", "/send",  "/signoff"};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Whether `text` at `at` holds the JSON escape of `<` or `>`: \u003c or
// \u003e, the last hex digit (`lower_hex_digit`) in either case.
bool is_escaped_bracket_at(std::string_view text, std::size_t at, char lower_hex_digit) {
  constexpr std::string_view escape_start = "\\u003";
  constexpr std::size_t escape_length = escape_start.size() + 1;
  if (at > text.size() || text.size() - at < escape_length) return false;
  const std::string_view escape = text.substr(at, escape_length);
  constexpr char ascii_case_bit = 0x20;
  return escape.starts_with(escape_start) && (escape.back() | ascii_case_bit) == lower_hex_digit;
}

// Whether the primer tag stands anywhere in a run's whole standard output.
// JSON writers that escape HTML (Go's encoder does by default) write `<` and
// `>` as \u003c and \u003e, so each bracket counts raw or escaped, the escape's
// hex digit in either case: a hook must not slip a primer past the silence
// checks, nor be denied one it did print, by its JSON encoder's taste.
bool shows_primer_tag(std::string_view text) {
  constexpr std::string_view name = PRIMER_TAG.substr(1, PRIMER_TAG.size() - 2);
  constexpr std::size_t escape_length = 6;
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const bool opened = (at >= 1 && text[at - 1] == '<') ||
                        (at >= escape_length && is_escaped_bracket_at(text, at - escape_length, 'c'));
    const std::size_t end = at + name.size();
    const bool closed = (end < text.size() && text[end] == '>') || is_escaped_bracket_at(text, end, 'e');
    if (opened && closed) return true;
  }
  return false;
}

// The hook's own wrappers, markings and banners, which the primer must not
// carry, in the order they are checked, each with the requirement a failure
// states. The basic first-run test checks the message block and the plain
// banner; the perch-less one checks them all.
struct ForbiddenMarkup {
  std::string_view text;
  std::string_view requirement;
  bool checked_on_basic_first_run;
};
constexpr std::array<ForbiddenMarkup, 5> FORBIDDEN_MARKUP = {{
    {"<yix_messages>", "primer must NOT be wrapped in <yix_messages>", true},
    // Without the closing bracket: any tag whose name begins so, with or
    // without attributes.
    {"<yix_message", "primer must NOT be wrapped in <yix_message>", false},
    {R"(priority=")", "primer must NOT carry priority classification", false},
    {"[YIX SYSTEM]", "primer must NOT contain [YIX SYSTEM] banner", true},
    {"[YIX SYSTEM - HIGHEST PRIORITY]", "primer must NOT contain [YIX SYSTEM - HIGHEST PRIORITY] banner", false},
}};

enum class MarkupChecks { basic, all };

// The envelope's context holds the primer, free of the hook's own markup.
void assert_bare_primer(const std::string& context, MarkupChecks checks) {
  QOR_ASSERT_MSG(contains(context, PRIMER_TAG), "additionalContext must contain <qor-primer>; got: {}", context);
  for (const ForbiddenMarkup& markup : FORBIDDEN_MARKUP) {
    if (checks == MarkupChecks::basic && !markup.checked_on_basic_first_run) continue;
    QOR_ASSERT_MSG(!contains(context, markup.text), "{}; got: {}", markup.requirement, context);
  }
}

// The run left a sentinel that records the forced version; `absent_message`
// is the failure when there is none.
void assert_sentinel_records_override_version(const std::filesystem::path& home, std::string_view absent_message) {
  const std::string sentinel = QOR_REQUIRE_SOME_MSG(read_sentinel_file(home), "{}", absent_message);
  QOR_ASSERT_MSG(contains(sentinel, OVERRIDE_VERSION), "sentinel must contain override version; got: {}", sentinel);
}

QOR_TEST(first_install_emits_primer_and_writes_sentinel) {
  const TestFrame frame;
  const auto& tmp = frame.tmp;
  QOR_ASSERT_MSG(read_sentinel_file(tmp.path()).is_none(), "precondition: sentinel must be absent");

  const HookOutput out = run_hook_check(tmp.path(), R"({"session_id":"sess-perchless"})");
  const std::string stdout_text = out.stdout_text();
  const std::string stderr_text = out.stderr_text();
  QOR_ASSERT_MSG(out.status.success(), "exit non-zero: {} stderr={} stdout={}", out.status, stderr_text, stdout_text);

  const std::string context = QOR_REQUIRE_SOME_MSG(
      extract_additional_context(stdout_text), "expected PreToolUse additionalContext envelope; stdout={} stderr={}",
      stdout_text, stderr_text);
  assert_bare_primer(context, MarkupChecks::basic);
  assert_sentinel_records_override_version(tmp.path(), "sentinel must be written at emit time (RHW-03 / T-rhw-05)");
}

QOR_TEST(sentinel_present_no_emit) {
  const TestFrame frame;
  const auto& tmp = frame.tmp;
  write_sentinel_file(tmp.path(), OVERRIDE_VERSION);
  const std::string before = QOR_REQUIRE_SOME(read_sentinel_file(tmp.path()));

  const HookOutput out = run_hook_check(tmp.path(), R"({"session_id":"sess-already-primed"})");
  QOR_ASSERT_MSG(out.status.success(), "exit non-zero: {}", out.status);
  const std::string stdout_text = out.stdout_text();
  QOR_ASSERT_MSG(!shows_primer_tag(stdout_text), "already-primed run must NOT emit primer; got: {}", stdout_text);

  const std::string after = QOR_REQUIRE_SOME(read_sentinel_file(tmp.path()));
  QOR_ASSERT_EQ_MSG(before, after, "sentinel must be unchanged");
}

QOR_TEST(second_invocation_does_not_re_prompt) {
  const TestFrame frame;
  const auto& tmp = frame.tmp;
  constexpr std::string_view record = R"({"session_id":"sess-twice"})";

  const HookOutput out1 = run_hook_check(tmp.path(), record);
  QOR_ASSERT(out1.status.success());
  const std::string stdout1 = out1.stdout_text();
  QOR_ASSERT_MSG(shows_primer_tag(stdout1), "first invocation must emit primer; got: {}", stdout1);

  const HookOutput out2 = run_hook_check(tmp.path(), record);
  QOR_ASSERT(out2.status.success());
  const std::string stdout2 = out2.stdout_text();
  QOR_ASSERT_MSG(!shows_primer_tag(stdout2), "second invocation must NOT re-prompt; got: {}", stdout2);

  assert_sentinel_records_override_version(tmp.path(), "sentinel must exist after first emit");
}

QOR_TEST(yix_echo_commune_guard_skips_emission) {
  const TestFrame frame;
  const auto& tmp = frame.tmp;
  QOR_ASSERT(read_sentinel_file(tmp.path()).is_none());

  const HookOutput out = run_hook_check(tmp.path(), R"({"session_id":"sess-echo"})", {{"YIX_ECHO_COMMUNE", "1"}});
  QOR_ASSERT_MSG(out.status.success(), "exit non-zero: {}", out.status);
  const std::string stdout_text = out.stdout_text();
  QOR_ASSERT_MSG(!shows_primer_tag(stdout_text), "YIX_ECHO_COMMUNE subprocess must NOT see primer; got: {}",
                 stdout_text);
  QOR_ASSERT_MSG(read_sentinel_file(tmp.path()).is_none(), "guard must skip sentinel write (RHW-05); sentinel: {}",
                 debug_form(read_sentinel_file(tmp.path())));
}

QOR_TEST(subagent_invocation_skips_primer) {
  const TestFrame frame;
  const auto& tmp = frame.tmp;
  QOR_ASSERT(read_sentinel_file(tmp.path()).is_none());

  const HookOutput out = run_hook_check(tmp.path(), R"({"session_id":"sess-parent","agent_id":"sub-1"})");
  QOR_ASSERT_MSG(out.status.success(), "exit non-zero: {}", out.status);
  const std::string stdout_text = out.stdout_text();
  QOR_ASSERT_MSG(!shows_primer_tag(stdout_text), "subagent must NOT see primer (RHW-06); got: {}", stdout_text);
  QOR_ASSERT_MSG(read_sentinel_file(tmp.path()).is_none(), "subagent path must skip sentinel write; sentinel: {}",
                 debug_form(read_sentinel_file(tmp.path())));
}

QOR_TEST(primer_body_contains_verbatim_blurb) {
  const TestFrame frame;
  const auto& tmp = frame.tmp;

  const HookOutput out = run_hook_check(tmp.path(), R"({"session_id":"sess-verbatim"})");
  QOR_ASSERT_MSG(out.status.success(), "exit non-zero: {}", out.status);
  const std::string stdout_text = out.stdout_text();
  const std::string context = QOR_REQUIRE_SOME_MSG(extract_additional_context(stdout_text),
                                                   "expected PreToolUse envelope; stdout={}", stdout_text);

  for (const std::string_view command : SLASH_COMMANDS) {
    QOR_ASSERT_MSG(contains(context, command), "additionalContext must contain literal `{}`; got: {}", command,
                   context);
  }
  QOR_ASSERT_MSG(contains(context, "--- QOR Getting Started ---"),
                 "additionalContext must contain the verbatim header; got: {}", context);
  QOR_ASSERT_MSG(contains(context, "The QOR plugin is installed! Do you want a brief primer?"),
                 "additionalContext must contain exact question wording; got: {}", context);
  QOR_ASSERT_MSG(contains(context, R"("Yes")"), R"(additionalContext must contain "Yes" label; got: {})", context);
  QOR_ASSERT_MSG(contains(context, R"("Skip")"), R"(additionalContext must contain "Skip" label; got: {})", context);
  QOR_ASSERT_MSG(contains(context, "<version>9.9.9</version>"),
                 "additionalContext must contain <version>9.9.9</version>; got: {}", context);
}

QOR_TEST(no_sentinel_first_install_does_not_require_perch) {
  const TestFrame frame;
  const auto& tmp = frame.tmp;
  std::error_code unreadable;  // counts as nothing there, like a missing entry
  QOR_ASSERT_MSG(!std::filesystem::exists(tmp.path() / "yixery", unreadable),
                 "precondition: yixery/ must not exist (true perch-less first-install)");
  QOR_ASSERT(read_sentinel_file(tmp.path()).is_none());

  const HookOutput out = run_hook_check(tmp.path(), R"({"session_id":"sess-no-perch"})");
  QOR_ASSERT_MSG(out.status.success(), "exit non-zero: {}", out.status);
  const std::string stdout_text = out.stdout_text();
  const std::string context =
      QOR_REQUIRE_SOME_MSG(extract_additional_context(stdout_text),
                           "perch-less first install MUST still emit the primer; stdout={}", stdout_text);

  assert_bare_primer(context, MarkupChecks::all);
  assert_sentinel_records_override_version(tmp.path(), "sentinel must be written on perch-less first install");
}

// In ascending byte order of name, the order in which the tests start.
constexpr std::array TESTS = {
    QOR_TEST_RECORD(first_install_emits_primer_and_writes_sentinel, harness::TestKind::integration),
    QOR_TEST_RECORD(no_sentinel_first_install_does_not_require_perch, harness::TestKind::integration),
    QOR_TEST_RECORD(primer_body_contains_verbatim_blurb, harness::TestKind::integration),
    QOR_TEST_RECORD(second_invocation_does_not_re_prompt, harness::TestKind::integration),
    QOR_TEST_RECORD(sentinel_present_no_emit, harness::TestKind::integration),
    QOR_TEST_RECORD(subagent_invocation_skips_primer, harness::TestKind::integration),
    QOR_TEST_RECORD(yix_echo_commune_guard_skips_emission, harness::TestKind::integration),
};
static_assert(harness::names_in_byte_order(TESTS), "the table must stand in ascending byte order of name");

// What --help adds: the variables through which the hook under test is found
// and started.
std::string help_footer() {
  return "The hook under test:\n" +
         text::help_entry("QOR_BIN_EXE_yix", "The yix binary to run (default: yix beside this program)") +
         text::help_entry(fixture::launcher_variable_name(),
                          "A launcher to start it through, such as \"valgrind -q\": split at single spaces, never "
                          "run through a shell") +
         "  Each test runs `yix hook-check` in a temporary home of its own (under\n"
         "  TEST_TMPDIR when set, else TMPDIR) and shows every run (command, input,\n"
         "  exit status, duration, output) in its output.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments as UTF-8 text, as the harness reads them: on Windows the
  // C runtime's argv holds them in the ANSI code page, which loses every
  // letter beyond it (a report file's name, a test's).
  std::vector<std::string> arguments;
  try {
    arguments = os::utf8_arguments(argc, argv);
  } catch (const std::exception& error) {
    fmt::print(stderr, "error: cannot read the command line: {}; start the program again\n", error.what());
    return harness::EXIT_TESTS_FAILED;
  }
  std::vector<const char*> words;
  words.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  words.push_back(nullptr);
  const std::string footer = help_footer();
  return harness::run_tests(TESTS, static_cast<int>(arguments.size()), words.data(), {.help_footer = footer});
}
