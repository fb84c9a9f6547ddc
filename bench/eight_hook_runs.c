/* The floor for primer_first_run: the same eight `yix hook-check` runs the
 * suite makes, in sequence, each in a fresh home (the second run of the
 * "twice" test in the home of the first, the already-primed one in a home
 * with the sentinel), with posix_spawn, three pipes, a poll loop that feeds
 * the record and drains both outputs, and waitpid. No checking, no
 * transcript, no harness: what is left of the suite's time over this is the
 * suite's overhead.
 *
 *   bench/eight_hook_runs YIX
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static void die(const char* what) {
  fprintf(stderr, "eight_hook_runs: %s: %s\n", what, strerror(errno));
  exit(1);
}

/* Runs yix hook-check once in `home`; returns its wait status. */
static int run_once(char* yix, const char* home, const char* record, int echo_guard) {
  char qor_home[4200], plugin_root[4200], home_variable[4200], profile[4200], path[8192];
  snprintf(qor_home, sizeof qor_home, "QOR_HOME=%s", home);
  snprintf(plugin_root, sizeof plugin_root, "CLAUDE_PLUGIN_ROOT=%s", home);
  snprintf(home_variable, sizeof home_variable, "HOME=%s", home);
  snprintf(profile, sizeof profile, "USERPROFILE=%s", home);
  const char* inherited_path = getenv("PATH");
  snprintf(path, sizeof path, "PATH=%s", inherited_path ? inherited_path : "/usr/bin:/bin");
  char* envp[] = {qor_home, plugin_root, home_variable, profile, "QOR_OVERRIDE_PKG_VERSION=9.9.9",
                  "QOR_TRAMPOLINE_GUARD=1", path, echo_guard ? "YIX_ECHO_COMMUNE=1" : NULL, NULL};
  char* argv[] = {yix, "hook-check", NULL};

  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) die("pipe2");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t child;
  errno = posix_spawn(&child, yix, &actions, NULL, argv, envp);
  if (errno != 0) die(yix);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  size_t left = strlen(record);
  struct pollfd fds[3] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  char buffer[65536];
  while (fds[1].fd >= 0 || fds[2].fd >= 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      die("poll");
    }
    if (fds[0].fd >= 0 && fds[0].revents) {
      const ssize_t written = write(in[1], record, left);
      if (written > 0) {
        record += written;
        left -= (size_t)written;
      }
      if (left == 0 || (written < 0 && errno != EAGAIN)) {
        close(in[1]);
        fds[0].fd = -1;
      }
    }
    for (int i = 1; i < 3; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents && read(fds[i].fd, buffer, sizeof buffer) <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  if (fds[0].fd >= 0) close(in[1]);
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) die("waitpid");
  }
  return status;
}

static void fresh_home(char* home, size_t size) {
  const char* tmp = getenv("TMPDIR");
  snprintf(home, size, "%s/eight-runs-XXXXXX", tmp ? tmp : "/tmp");
  if (!mkdtemp(home)) die("mkdtemp");
}

static void sentinel_path(char* path, size_t size, const char* home) {
  snprintf(path, size, "%s/last-seen-version.json", home);
}

static void remove_home(const char* home) {
  char sentinel[4200];
  sentinel_path(sentinel, sizeof sentinel, home);
  unlink(sentinel);
  if (rmdir(home) != 0) die(home);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: eight_hook_runs YIX\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  char* yix = argv[1];
  struct {
    const char* record;
    int echo_guard;
    int primed;
    int runs;
  } const runs[] = {
      {"{\"session_id\":\"sess-perchless\"}", 0, 0, 1},
      {"{\"session_id\":\"sess-already-primed\"}", 0, 1, 1},
      {"{\"session_id\":\"sess-twice\"}", 0, 0, 2},
      {"{\"session_id\":\"sess-echo\"}", 1, 0, 1},
      {"{\"session_id\":\"sess-parent\",\"agent_id\":\"sub-1\"}", 0, 0, 1},
      {"{\"session_id\":\"sess-verbatim\"}", 0, 0, 1},
      {"{\"session_id\":\"sess-no-perch\"}", 0, 0, 1},
  };
  int failed = 0;
  for (size_t i = 0; i < sizeof runs / sizeof runs[0]; ++i) {
    char home[4096];
    fresh_home(home, sizeof home);
    if (runs[i].primed) {
      char sentinel[4200];
      sentinel_path(sentinel, sizeof sentinel, home);
      FILE* file = fopen(sentinel, "w");
      if (!file) die(sentinel);
      fputs("{\"version\":\"9.9.9\"}", file);
      fclose(file);
    }
    for (int run = 0; run < runs[i].runs; ++run) {
      failed |= run_once(yix, home, runs[i].record, runs[i].echo_guard) != 0;
    }
    remove_home(home);
  }
  return failed;
}
