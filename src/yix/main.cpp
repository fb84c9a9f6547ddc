// Entry of the yix hook binary: the command line, and the one place that
// touches the process's real streams, environment, signals and exit status.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.hpp"
#include "os/process_start.hpp"
#include "os/standard_streams.hpp"
#include "os/timed_write.hpp"
#include "text/help_columns.hpp"
#include "yix/diagnostic.hpp"
#include "yix/hook_check.hpp"
#include "yix/names.hpp"
#include "yix/sentinel.hpp"

namespace {

// The exit statuses, all of them.
constexpr int EXIT_OK = 0;     // hook-check on every path; help; version
constexpr int EXIT_USAGE = 2;  // the command line cannot be understood

// The one usage line, in --help and after every usage error.
constexpr std::string_view USAGE_LINE = "Usage: yix [OPTIONS] SUBCOMMAND";

// What `yix --help` says beyond the options: prose wrapped by hand to 80
// columns (a test holds it to that), and lists in the columns of every help.
std::string help_footer() {
  const std::string sentinel(yix::SENTINEL_FILE_NAME);
  return "hook-check reads the host's JSON record on standard input, such as\n"
         "{\"session_id\":\"s1\"} (with \"agent_id\" when a subagent is at work). It waits\n"
         "for the end of that input for at most " +
         std::to_string(yix::RECORD_READ_TIMEOUT.count()) + " ms and reads at most " +
         std::to_string(yix::MAX_RECORD_BYTES) +
         " bytes.\n"
         "On the first run of a version it writes the primer to standard output, as one\n"
         "PreToolUse hook output envelope line; on every other run, for a subagent and\n"
         "inside an echo-commune relay, it writes nothing there. Anything that goes\n"
         "wrong is said in one line on standard error.\n"
         "\n"
         "Files, in the plugin home:\n" +
         text::help_entry(sentinel,
                          "the version whose primer was shown. Read on every run; written when the primer "
                          "is shown, through a temporary ." +
                              sentinel +
                              ".XXXXXX and a rename. Delete it to be offered the primer again. The primer "
                              "comes back whenever the running version differs from the recorded one, "
                              "upgrade or downgrade.") +
         "\n"
         "Environment:\n" +
         text::help_entry(yix::PLUGIN_HOME_VARIABLE,
                          "the plugin home (default: $" + std::string(yix::USER_HOME_VARIABLE) + "/.qor)") +
         text::help_entry(yix::USER_HOME_VARIABLE, "the user's home, for the default plugin home") +
         text::help_entry(yix::VERSION_OVERRIDE_VARIABLE,
                          "the version to run as (default: " + std::string(yix::build_version()) + ")") +
         text::help_entry(yix::ECHO_COMMUNE_VARIABLE,
                          "set to anything but \"\" or \"0\" inside an echo-commune relay: hook-check stays silent") +
         "\n"
         "Exit status:\n"
         "  0  hook-check, on every path: a failing hook would block the agent;\n"
         "     also --help, help and --version\n"
         "  2  a command line that cannot be understood: no subcommand, an unknown\n"
         "     subcommand or option\n";
}

// Writes to standard output or standard error, never waiting past the bound
// for a reader that does not read. False with errno set when it fails.
bool write_bounded(int fd, std::string_view bytes) {
  return os::write_all_by(fd, bytes, std::chrono::steady_clock::now() + yix::OUTPUT_WRITE_TIMEOUT);
}

// `yix hook-check`: reads the record, decides, writes the reply.
int answer_hook_check(const std::vector<std::string>& unknown_arguments, bool output_closed) {
  std::string warnings;
  if (!unknown_arguments.empty()) {
    std::string listed;
    for (const std::string& argument : unknown_arguments) listed += (listed.empty() ? "" : " ") + argument;
    // A later host may pass more than this yix knows; failing would block
    // every tool use.
    warnings = yix::warning_line(yix::HOOK_CHECK_COMMAND, "ignoring unknown arguments",
                                 listed + "; this yix may be older than the host that runs it");
  }
  const yix::RecordInput input = yix::read_record_input(os::STANDARD_INPUT);
  yix::HookSettings settings = yix::read_settings(os::environment_variable);
  settings.output_closed = output_closed;
  const yix::HookReply reply = yix::hook_check(input, settings);
  warnings += reply.err;
  if (!reply.out.empty() && !write_bounded(os::STANDARD_OUTPUT, reply.out)) {
    // The sentinel already records the primer as shown: say so, since the
    // user would otherwise never see it.
    warnings += yix::lost_primer_warning(errno, settings);
  }
  // Nowhere left to report a failure to write the warnings themselves.
  (void)write_bounded(os::STANDARD_ERROR, warnings);
  return EXIT_OK;
}

int print(int fd, std::string_view text, int exit_code) {
  (void)write_bounded(fd, text);
  return exit_code;
}

struct Subcommand {
  std::string_view name;
  std::string_view summary;
  std::string_view usage;  // after "Usage: yix NAME"
};

constexpr std::array<Subcommand, 2> SUBCOMMANDS = {{
    {yix::HOOK_CHECK_COMMAND, "Answer the agent host before a tool use", " [OPTIONS]"},
    {yix::HELP_COMMAND, "Print this help, or the help of SUBCOMMAND", " [SUBCOMMAND]"},
}};

const Subcommand* find_subcommand(std::string_view name) {
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    if (subcommand.name == name) return &subcommand;
  }
  return nullptr;
}

// "hook-check and help", for the messages that list them.
std::string subcommand_list() {
  std::string list;
  for (std::size_t i = 0; i < SUBCOMMANDS.size(); ++i) {
    if (i > 0) list += i + 1 == SUBCOMMANDS.size() ? " and " : ", ";
    list += SUBCOMMANDS[i].name;
  }
  return list;
}

std::string main_help() {
  std::string text = "yix, the command-line hook of the QOR plugin.\n";
  text += USAGE_LINE;
  text += "\n\nOptions:\n";
  text += text::help_entry("-V, --version", "Print the version and exit");
  text += text::help_entry("-h, --help", "Print this help and exit");
  text += "\nSubcommands:\n";
  for (const Subcommand& subcommand : SUBCOMMANDS) text += text::help_entry(subcommand.name, subcommand.summary);
  text += "\n";
  return text + help_footer();
}

std::string subcommand_help(const Subcommand& subcommand) {
  std::string text(subcommand.summary);
  text += "\nUsage: yix ";
  text += subcommand.name;
  text += subcommand.usage;
  text += "\n\n";
  if (subcommand.name == yix::HELP_COMMAND) {
    text += "Arguments:\n";
    text += text::help_entry("SUBCOMMAND", subcommand_list());
    return text;
  }
  text += "Options:\n";
  text += text::help_entry("-h, --help", "Print this help and exit");
  text += "\n";
  return text + help_footer();
}

int usage_error(std::string_view message) {
  return print(os::STANDARD_ERROR,
               "yix: " + yix::printable(message) + "\n" + std::string(USAGE_LINE) +
                   "\nRun 'yix --help' for the subcommands, files, variables and exit statuses.\n",
               EXIT_USAGE);
}

int unknown_subcommand(std::string_view context, std::string_view name) {
  return usage_error(std::string(context) + "unknown subcommand \"" + std::string(name) + "\"; the subcommands are " +
                     subcommand_list());
}

bool is_help_option(std::string_view argument) { return argument == "-h" || argument == "--help"; }
bool is_version_option(std::string_view argument) { return argument == "-V" || argument == "--version"; }

// `yix help [SUBCOMMAND]`, as clap-style tools have it.
int answer_help(std::span<const std::string_view> topics) {
  if (topics.empty()) return print(os::STANDARD_OUTPUT, main_help(), EXIT_OK);
  if (topics.size() > 1) return usage_error("help takes at most one subcommand name");
  if (const Subcommand* subcommand = find_subcommand(topics.front())) {
    return print(os::STANDARD_OUTPUT, subcommand_help(*subcommand), EXIT_OK);
  }
  return unknown_subcommand("help: ", topics.front());
}

// Options before the subcommand (-h, -V), then the subcommand with the
// arguments that follow it. --help and --version win over what follows them,
// as in CLI11- and clap-style tools: `yix -h hook-check` is the help of
// hook-check.
int answer(std::span<const std::string_view> arguments, bool output_closed) {
  bool help_asked = false;
  std::size_t at = 0;
  for (; at < arguments.size() && arguments[at].starts_with('-'); ++at) {
    const std::string_view option = arguments[at];
    if (is_version_option(option))
      return print(os::STANDARD_OUTPUT, "yix " + std::string(yix::build_version()) + "\n", EXIT_OK);
    if (is_help_option(option)) {
      help_asked = true;
    } else {
      return usage_error("unknown option " + std::string(option) + "; the options are -h, --help, -V and --version");
    }
  }
  if (at == arguments.size()) {
    return help_asked ? print(os::STANDARD_OUTPUT, main_help(), EXIT_OK) : usage_error("a subcommand is required");
  }
  const std::string_view name = arguments[at];
  const auto rest = arguments.subspan(at + 1);
  const Subcommand* subcommand = find_subcommand(name);
  if (subcommand == nullptr) return unknown_subcommand("", name);
  if (subcommand->name == yix::HELP_COMMAND) return help_asked ? answer_help({}) : answer_help(rest);
  if (help_asked || std::any_of(rest.begin(), rest.end(), is_help_option)) {
    return print(os::STANDARD_OUTPUT, subcommand_help(*subcommand), EXIT_OK);
  }
  return answer_hook_check(std::vector<std::string>(rest.begin(), rest.end()), output_closed);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard stream would otherwise
  // become the next file yix opens (its lock, the temporary sentinel). When
  // /dev/null cannot be opened either, a stream stays closed and its writes
  // fail as such, which is reported where they happen.
  const os::ClosedStandardStreams closed = os::fill_closed_standard_streams();
  // First of all, for every path: a reader that has gone away (the host
  // closed our standard output or error) must not end yix by SIGPIPE, nor a
  // file-size limit (ulimit -f) by SIGXFSZ. Each failed write is handled
  // where it happens, as EPIPE or EFBIG: the sentinel's temporary file is
  // removed and the warning says why.
  os::ignore_write_failure_signals();
  // UTF-8 on every platform: a name or an option is compared and echoed as
  // the user typed it.
  const std::vector<std::string> given = os::utf8_arguments(argc, argv);
  const std::vector<std::string_view> arguments(given.begin() + std::min<std::ptrdiff_t>(std::ssize(given), 1),
                                                given.end());
  return answer(arguments, closed.output);
}
