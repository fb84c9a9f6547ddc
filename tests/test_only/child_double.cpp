// A stand-in for a binary under test, started by the process-runner tests in
// its place. What it does is read from the variable CHILD_DOUBLE_ACTIONS, a
// list of actions separated by spaces and carried out in order, since the
// runner under test fixes the arguments it is started with:
//
//   argv            writes each argument, each followed by a NUL byte
//   env             writes each environment entry, each followed by a NUL byte
//   echo            copies standard input to standard output until its end
//   flood=N         writes N MiB to standard output, then N MiB to standard error
//   exit=N          exits with code N
//   signal=N        ends itself with signal N
//   disposition=N   writes "N:default", "N:ignored" or "N:caught" and a newline
//   blocked         writes the numbers of the blocked signals, or "none", and a newline
//   fds             writes the numbers of its open descriptors and a newline
//   hang            sleeps until a signal ends it
//   grandchild      starts a process that keeps all its descriptors (standard
//                   output included) and sleeps until a signal ends it, and
//                   writes that process's pid and a newline
//   grandchild_detached
//                   the same, but the grandchild closes descriptors 0, 1 and 2
//   close_streams   closes descriptors 0, 1 and 2
//   close=N         closes descriptor N
//   out=TEXT        writes TEXT to standard output
//   err=TEXT        writes TEXT to standard error
//   bytes=N         writes N bytes to standard output
//   endless         writes to standard output until a signal or a failed
//                   write ends it
//   stream_for=N    writes to standard output without a pause for N
//                   milliseconds, then goes on
//   pipe_size=N     asks for N bytes of room in the pipe on standard output
//                   (F_SETPIPE_SZ), when it is one; a usage error where the
//                   system has no way to ask (pipe_tuning.hpp)
//   copies=N        starts N - 1 copies of itself that carry out the actions
//                   after this one alongside it, so that N processes do
//   late_grandchild=N
//                   starts a process that keeps the descriptors the child has
//                   then, waits N milliseconds, writes "late" and a newline to
//                   each of standard output and standard error that is still
//                   open and exits
//   streams=PATH    writes to the file PATH one line for each of descriptors
//                   0, 1 and 2: "N closed", or "N KIND MODE DEV:INO" with KIND
//                   "fifo" or "other", MODE "r", "w" or "rw", and the device
//                   and inode numbers of what the descriptor is open on
//
// Output goes to standard output. Without an exit action it exits 0.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.hpp"
#include "os/system_call.hpp"
#include "test_only/pipe_tuning.hpp"

namespace {

constexpr int USAGE_ERROR = 64;

void write_all(int fd, std::string_view bytes) {
  if (!os::write_all(fd, bytes)) std::_Exit(USAGE_ERROR + 1);
}

void write_entries(char* const* entries) {
  for (; *entries != nullptr; ++entries) write_all(1, std::string_view(*entries, std::strlen(*entries) + 1));
}

void write_entries(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) write_all(1, std::string_view(entry.c_str(), entry.size() + 1));
}

void echo() {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    write_all(1, std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

void flood(int mebibytes) {
  const std::string chunk(1 << 20, 'x');
  for (const int fd : {1, 2}) {
    for (int i = 0; i < mebibytes; ++i) write_all(fd, chunk);
  }
}

void disposition(int number) {
  struct sigaction action {};
  ::sigaction(number, nullptr, &action);
  const char* kind = action.sa_handler == SIG_DFL ? "default" : action.sa_handler == SIG_IGN ? "ignored" : "caught";
  write_all(1, std::to_string(number) + ":" + kind + "\n");
}

void blocked() {
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, nullptr, &mask);
  std::string numbers;
  for (int number = 1; number < NSIG; ++number) {
    if (::sigismember(&mask, number) == 1) numbers += (numbers.empty() ? "" : " ") + std::to_string(number);
  }
  write_all(1, (numbers.empty() ? "none" : numbers) + "\n");
}

// A number in an action or a descriptor's name; anything else is the
// caller's mistake.
int number_in(std::string_view text) {
  int number = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || stop != end) std::_Exit(USAGE_ERROR);
  return number;
}

// From /dev/fd (Linux, macOS, the BSDs). A listing without the descriptor it
// is read through (a FreeBSD without fdescfs shows 0, 1 and 2 alone) would
// hide what the tests look for: a usage error.
void open_descriptors() {
  DIR* directory = ::opendir("/dev/fd");
  if (directory == nullptr) std::_Exit(USAGE_ERROR + 2);
  std::vector<int> numbers;
  bool lists_itself = false;
  while (const dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    const int number = number_in(entry->d_name);
    if (number == ::dirfd(directory)) {
      lists_itself = true;
    } else {
      numbers.push_back(number);
    }
  }
  ::closedir(directory);
  if (!lists_itself) std::_Exit(USAGE_ERROR + 2);
  std::string line;
  for (const int number : numbers) line += (line.empty() ? "" : " ") + std::to_string(number);
  write_all(1, line + "\n");
}

[[noreturn]] void hang() {
  for (;;) ::pause();
}

void start_grandchild(bool detached) {
  const pid_t pid = ::fork();
  if (pid < 0) std::_Exit(USAGE_ERROR + 3);
  if (pid == 0) {
    if (detached) {
      for (const int fd : {0, 1, 2}) ::close(fd);
    }
    hang();
  }
  write_all(1, std::to_string(pid) + "\n");
}

void close_streams() {
  for (const int fd : {0, 1, 2}) ::close(fd);
}

[[noreturn]] void endless() {
  const std::string chunk(1 << 16, 'e');
  for (;;) write_all(1, chunk);
}

// Into a pipe by handing the pages over where the system can, so that the
// writers outpace a reader that copies what it reads.
void stream_for(int milliseconds) {
  const std::string chunk(1 << 16, 's');
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long long end = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + milliseconds;
  do {
    if (!unit_test::write_handing_pages_over(1, chunk)) std::_Exit(USAGE_ERROR + 1);
    ::clock_gettime(CLOCK_MONOTONIC, &now);
  } while (now.tv_sec * 1000LL + now.tv_nsec / 1000000 < end);
}

void start_copies(int total) {
  for (int started = 1; started < total; ++started) {
    const pid_t pid = ::fork();
    if (pid < 0) std::_Exit(USAGE_ERROR + 3);
    // The copy goes on with the actions that follow.
    if (pid == 0) return;
  }
}

void sleep_ms(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void start_late_grandchild(int milliseconds) {
  const pid_t pid = ::fork();
  if (pid < 0) std::_Exit(USAGE_ERROR + 3);
  if (pid == 0) {
    sleep_ms(milliseconds);
    for (const int fd : {1, 2}) {
      if (::fcntl(fd, F_GETFD) != -1) write_all(fd, "late\n");
    }
    std::_Exit(0);
  }
}

void describe_streams(const std::string& path) {
  std::string lines;
  for (const int fd : {0, 1, 2}) {
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fstat(fd, &status) != 0) {
      lines += std::to_string(fd) + " closed\n";
      continue;
    }
    const int access = flags & O_ACCMODE;
    lines += std::to_string(fd) + (S_ISFIFO(status.st_mode) ? " fifo " : " other ") +
             (access == O_RDONLY   ? "r"
              : access == O_WRONLY ? "w"
                                   : "rw") +
             " " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + "\n";
  }
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) std::_Exit(USAGE_ERROR + 4);
  write_all(file, lines);
  ::close(file);
}

}  // namespace

int main(int, char** argv) {
  const char* actions = std::getenv("CHILD_DOUBLE_ACTIONS");
  std::string_view rest = actions != nullptr ? actions : "";
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string action(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);

    const std::size_t equals = action.find('=');
    const std::string verb = action.substr(0, equals);
    // Read only by the actions that take a number: others take text.
    const auto number = [&] {
      return equals == std::string::npos ? 0 : number_in(std::string_view(action).substr(equals + 1));
    };
    if (verb == "argv")
      write_entries(argv);
    else if (verb == "env")
      write_entries(os::environment_entries());
    else if (verb == "echo")
      echo();
    else if (verb == "flood")
      flood(number());
    else if (verb == "exit")
      return number();
    else if (verb == "signal") {
      ::signal(number(), SIG_DFL);
      ::raise(number());
    } else if (verb == "disposition")
      disposition(number());
    else if (verb == "blocked")
      blocked();
    else if (verb == "fds")
      open_descriptors();
    else if (verb == "hang")
      hang();
    else if (verb == "grandchild")
      start_grandchild(false);
    else if (verb == "grandchild_detached")
      start_grandchild(true);
    else if (verb == "close_streams")
      close_streams();
    else if (verb == "close")
      ::close(number());
    else if (verb == "out")
      write_all(1, action.substr(equals + 1));
    else if (verb == "err")
      write_all(2, action.substr(equals + 1));
    else if (verb == "bytes")
      write_all(1, std::string(static_cast<std::size_t>(number()), 'b'));
    else if (verb == "endless")
      endless();
    else if (verb == "stream_for")
      stream_for(number());
    else if (verb == "pipe_size") {
      if (!unit_test::ask_for_pipe_room(1, number())) {
        write_all(2, "child_double: " + action + ": this system has no way to size a pipe\n");
        return USAGE_ERROR;
      }
    } else if (verb == "copies")
      start_copies(number());
    else if (verb == "late_grandchild")
      start_late_grandchild(number());
    else if (verb == "streams")
      describe_streams(action.substr(equals + 1));
    else if (!verb.empty()) {
      write_all(2, "child_double: unknown action " + action + "\n");
      return USAGE_ERROR;
    }
  }
  return 0;
}
