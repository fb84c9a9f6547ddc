#pragma once
// What a run of the built yix must do with the standard streams it is
// handed, whatever made them so: the checks that the tables of every
// platform share (streams_process_test.cpp; POSIX's devices, non-blocking
// and full pipes in posix/streams_posix_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "file_util.hpp"
#include "os/path_text.hpp"
#include "os/unique_fd.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "test_pipe.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace yix_test {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

[[nodiscard]] inline ChildResult run_hook_check_in(const std::filesystem::path& home, const ChildStreams& streams) {
  return run_child({os::utf8_of(yix_binary()), "hook-check"}, hook_environment(home), streams);
}

// Standard input as the host, a shell or a broken pipeline may leave it.
struct PreparedInput {
  ChildStreams streams;
  os::UniqueFd child_end;  // handed to yix as standard input, when set
  os::UniqueFd held_open;  // a write end the test keeps open: no end of input
  std::jthread writer;     // writes and closes the input later
};

struct InputCase {
  const char* label;
  std::function<void(PreparedInput& input, const std::filesystem::path& home)> prepare;
  bool shows_primer;
  const char* warning;  // a part of the warning, or "" for none
};

inline void check_input_shape(const InputCase& input_case) {
  const fixture::TempDir home;
  PreparedInput input;
  input_case.prepare(input, home.path());
  if (input.child_end.valid()) input.streams.stdin_choice = StreamChoice::descriptor(input.child_end.get());

  const ChildResult run = run_hook_check_in(home.path(), input.streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(emitted(run), input_case.shows_primer) << run.out << run.err;
  if (*input_case.warning == '\0') {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_TRUE(is_one_warning_line(run.err));
    EXPECT_NE(run.err.find(input_case.warning), std::string::npos) << run.err;
  }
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

inline void check_lost_primer(const OutputCase& output_case) {
  const fixture::TempDir home;
  Pipe output = output_case.make();
  ChildStreams streams;
  streams.input = std::string(MAIN_RECORD);
  streams.stdout_choice =
      output.write_end.valid() ? StreamChoice::descriptor(output.write_end.get()) : StreamChoice::closed();

  const ChildResult run = run_hook_check_in(home.path(), streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(is_one_warning_line(run.err));
  EXPECT_NE(run.err.find("the primer could not be written"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(output_case.reason), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("delete"), std::string::npos) << "must say how to see it again: " << run.err;
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

}  // namespace yix_test
