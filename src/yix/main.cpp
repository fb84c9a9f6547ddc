// Entry of the yix hook binary: the command line, and the one place that
// touches the process's real streams, environment, signals and exit status.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "posix/timed_io.hpp"
#include "yix/diagnostic.hpp"
#include "yix/hook_check.hpp"
#include "yix/sentinel.hpp"

namespace {

// The exit statuses, all of them.
constexpr int EXIT_OK = 0;     // hook-check on every path; help; version
constexpr int EXIT_USAGE = 2;  // the command line cannot be understood

// What `yix --help` says beyond the options, wrapped by hand to 80 columns
// (a test holds it to that).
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
         "Files, in the plugin home:\n"
         "  " +
         sentinel +
         "  the version whose primer was shown. Read on every\n"
         "                          run; written when the primer is shown, through a\n"
         "                          temporary ." +
         sentinel +
         ".XXXXXX and a\n"
         "                          rename. Delete it to be offered the primer again.\n"
         "                          The primer comes back whenever the running version\n"
         "                          differs from the recorded one, upgrade or\n"
         "                          downgrade.\n"
         "\n"
         "Environment:\n"
         "  QOR_HOME                  the plugin home (default: $HOME/.qor)\n"
         "  HOME                      the user's home, for the default plugin home\n"
         "  QOR_OVERRIDE_PKG_VERSION  the version to run as (default: " +
         std::string(yix::build_version()) +
         ")\n"
         "  YIX_ECHO_COMMUNE          set to anything but \"\" or \"0\" inside an\n"
         "                            echo-commune relay: hook-check stays silent\n"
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
  return posix::write_all_by(fd, bytes, std::chrono::steady_clock::now() + yix::OUTPUT_WRITE_TIMEOUT);
}

// `yix hook-check`: reads the record, decides, writes the reply.
int answer_hook_check(const std::vector<std::string>& unknown_arguments) {
  std::string warnings;
  if (!unknown_arguments.empty()) {
    std::string listed;
    for (const std::string& argument : unknown_arguments) listed += (listed.empty() ? "" : " ") + argument;
    // A later host may pass more than this yix knows; failing would block
    // every tool use.
    warnings = yix::warning_line("hook-check", "ignoring unknown arguments",
                                 listed + "; this yix may be older than the host that runs it");
  }
  const yix::RecordInput input = yix::read_record_input(STDIN_FILENO);
  const yix::HookSettings settings = yix::read_settings([](const char* name) { return std::getenv(name); });
  const yix::HookReply reply = yix::hook_check(input, settings);
  warnings += reply.err;
  if (!reply.out.empty() && !write_bounded(STDOUT_FILENO, reply.out)) {
    // The sentinel already records the primer as shown: say so, since the
    // user would otherwise never see it.
    warnings += yix::lost_primer_warning(errno, settings);
  }
  // Nowhere left to report a failure to write the warnings themselves.
  (void)write_bounded(STDERR_FILENO, warnings);
  return EXIT_OK;
}

int print(int fd, std::string_view text, int exit_code) {
  (void)write_bounded(fd, text);
  return exit_code;
}

// The help of `app` itself: App::help() would show that of a subcommand
// parsed along with it instead.
std::string help_of(const CLI::App& app, const std::string& parents = "") {
  return app.get_formatter()->make_help(&app, parents.empty() ? app.get_name() : parents + " " + app.get_name(),
                                        CLI::AppFormatMode::Normal);
}

int usage_error(std::string_view message) {
  return print(STDERR_FILENO,
               "yix: " + yix::printable(message) +
                   "\nUsage: yix [OPTIONS] SUBCOMMAND\nRun 'yix --help' for the subcommands, files, variables and "
                   "exit statuses.\n",
               EXIT_USAGE);
}

// `yix help [SUBCOMMAND]`, as clap-style tools have it. Parsed here rather
// than by CLI11, which would take "hook-check" in `yix help hook-check` for
// the subcommand itself.
int answer_help(const CLI::App& app, const std::vector<std::string_view>& topics) {
  if (topics.empty()) return print(STDOUT_FILENO, help_of(app), EXIT_OK);
  if (topics.size() > 1) return usage_error("help takes at most one subcommand name");
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == topics.front()) return print(STDOUT_FILENO, help_of(*sub, app.get_name()), EXIT_OK);
  }
  return usage_error("help: no subcommand \"" + std::string(topics.front()) + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, for every path: a reader that has gone away (the host
  // closed our standard output or error) must not end yix by SIGPIPE. The
  // failed write is handled where it happens.
  ::signal(SIGPIPE, SIG_IGN);

  CLI::App app{"yix, the command-line hook of the QOR plugin.", "yix"};
  app.footer(help_footer());
  const std::string version_line = "yix " + std::string(yix::build_version()) + "\n";
  app.set_version_flag("-V,--version", version_line, "Print the version and exit");
  app.set_help_flag("-h,--help", "Print this help and exit");
  CLI::App* hook_check = app.add_subcommand("hook-check", "Answer the agent host before a tool use");
  // Unknown arguments are warned about and ignored, not refused.
  hook_check->allow_extras();
  CLI::App* help = app.add_subcommand("help", "Print this help, or the help of SUBCOMMAND");
  help->footer("");
  std::string topic;
  help->add_option("SUBCOMMAND", topic, "hook-check or help");

  if (argc >= 2 && std::string_view(argv[1]) == "help") {
    return answer_help(app, std::vector<std::string_view>(argv + 2, argv + argc));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the subcommand it was asked of, if any.
    for (const CLI::App* sub : app.get_subcommands()) return print(STDOUT_FILENO, help_of(*sub, "yix"), EXIT_OK);
    return print(STDOUT_FILENO, help_of(app), EXIT_OK);
  } catch (const CLI::CallForVersion&) {
    return print(STDOUT_FILENO, version_line, EXIT_OK);
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  if (*hook_check) return answer_hook_check(hook_check->remaining());
  return usage_error("a subcommand is required");
}
