// Each choice for each standard stream, seen from the child's side: what its
// descriptors 0, 1 and 2 are open on, and how.

#include "support/process/stream_choice.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/unique_fd.hpp"
#include "support/process/run_process.hpp"
#include "test_only/by_label.hpp"
#include "test_only/outer_bound.hpp"
#include "unit/process/child_double_command.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

namespace fs = std::filesystem;
using fixture::process::RunOptions;
using fixture::process::StreamChoice;

// A directory of its own under TMPDIR, removed with what it holds.
class ScratchDirectory {
 public:
  // mkdtemp replaces the six X in the buffer itself, so the pattern has to be a writable string,
  // and path_ is taken from it only after the call succeeded. If it throws, no object exists and
  // the destructor has nothing to remove.
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "stream-choice-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    path_ = pattern;
  }
  ~ScratchDirectory() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would name the same directory, and whichever object died first would delete it under
  // the other.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  [[nodiscard]] const fs::path& path() const noexcept { return path_; }

 private:
  fs::path path_;
};

// Device and inode number together tell one open file from another whatever path led to it, which
// a name could not.
std::string identity(const struct stat& status) {
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

enum class Choice { pipe, descriptor, null_device, closed };

struct ChoiceCase {
  const char* label;
  int stream;
  Choice choice;
};

class StreamChoiceTestOnPosix : public testing::TestWithParam<ChoiceCase> {};

// Changes one stream per case, lets the child write down what it finds on 0, 1 and 2, and checks
// all three lines, so a choice that spilled over to a neighbouring stream shows too.
TEST_P(StreamChoiceTestOnPosix, ChildSeesWhatWasChosen) {
  const ChoiceCase& c = GetParam();
  const ScratchDirectory scratch;
  const fs::path report = scratch.path() / "streams";
  const fs::path given_file = scratch.path() / "given";
  // The file has to exist before the open below, which does not pass O_CREAT. The temporary stream
  // closes it at the end of this statement.
  std::ofstream(given_file).put('g');
  const char* mode = c.stream == 0 ? "r" : "w";
  // Opened in the direction the child will use: reading for stream 0, writing for 1 and 2. The
  // access mode is part of the expected line.
  const os::UniqueFd given(::open(given_file.c_str(), (c.stream == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
  ASSERT_TRUE(given.valid());

  StreamChoice choice = StreamChoice::pipe();
  std::string expected;
  struct stat status {};
  switch (c.choice) {
    case Choice::pipe: expected = std::string("fifo ") + mode; break;
    case Choice::descriptor:
      choice = StreamChoice::descriptor(given.get());
      ASSERT_EQ(::fstat(given.get(), &status), 0);
      expected = std::string("other ") + mode + " " + identity(status);
      break;
    case Choice::null_device:
      choice = StreamChoice::null_device();
      ASSERT_EQ(::stat("/dev/null", &status), 0);
      expected = std::string("other ") + mode + " " + identity(status);
      break;
    case Choice::closed:
      choice = StreamChoice::closed();
      expected = "closed";
      break;
  }
  RunOptions options;
  options.stop = {std::chrono::steady_clock::now() + unit_test::OUTER_BOUND, -1};
  // Indexed by the descriptor number. The two streams not chosen keep their defaults, which the
  // loop below expects to be pipes.
  StreamChoice* const streams[] = {&options.standard_input, &options.standard_output, &options.standard_error};
  *streams[c.stream] = choice;

  // The report goes to a file because the stream under test may be standard output itself, closed
  // or on the null device.
  const auto completed =
      fixture::process::run_process(process_test::child_double("streams=" + report.string()), options);

  ASSERT_EQ(completed.wait_status, 0);
  std::ifstream lines(report);
  std::vector<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.push_back(line);
  // Has to stop the test here: the loop indexes three lines.
  ASSERT_EQ(seen.size(), 3U);
  for (int stream = 0; stream < 3; ++stream) {
    const std::string& line = seen[static_cast<std::size_t>(stream)];
    const std::string prefix = std::to_string(stream) + " ";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    // With stream 1 on the null device, the second line must be "1 other w " and the identity of
    // /dev/null; cutting "1 " leaves exactly the expected text. A pipe's identity is not known
    // here, so only the start of its line is compared.
    if (stream == c.stream && c.choice != Choice::pipe) {
      EXPECT_EQ(line.substr(prefix.size()), expected);
    } else {
      // Every other stream, and this one when piped: the runner's pipe, the
      // child's end of it.
      EXPECT_TRUE(line.starts_with(prefix + "fifo " + (stream == 0 ? "r " : "w "))) << line;
    }
  }
}

std::vector<ChoiceCase> choice_cases() {
  std::vector<ChoiceCase> cases;
  static const char* const STREAM_NAMES[] = {"stdin", "stdout", "stderr"};
  static const std::pair<Choice, const char*> CHOICES[] = {{Choice::pipe, "pipe"},
                                                           {Choice::descriptor, "descriptor"},
                                                           {Choice::null_device, "null"},
                                                           {Choice::closed, "closed"}};
  // The cases keep bare pointers into these strings, so the strings must outlive this function,
  // and must not move: a short string may hold its characters inside the object, and a growing
  // vector would leave the labels dangling. Three streams times four choices give the 12 reserved;
  // a new choice needs a larger number.
  static std::vector<std::string> names;
  names.reserve(12);
  for (int stream = 0; stream < 3; ++stream) {
    for (const auto& [choice, choice_name] : CHOICES) {
      names.push_back(std::string(STREAM_NAMES[stream]) + "_" + choice_name);
      cases.push_back({names.back().c_str(), stream, choice});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamChoiceTestOnPosix, testing::ValuesIn(choice_cases()), unit_test::ByLabel());

// A descriptor given for an output receives what the child writes there,
// and the runner captures nothing of it.
TEST(StreamChoiceOnPosix, GivenOutputDescriptorReceivesTheBytes) {
  const ScratchDirectory scratch;
  const fs::path file = scratch.path() / "out";
  const os::UniqueFd given(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(given.valid());
  RunOptions options;
  // Standard error stays on its default, so the same run shows that capturing still works for the
  // stream beside it.
  options.standard_output = StreamChoice::descriptor(given.get());
  options.stop = {std::chrono::steady_clock::now() + unit_test::OUTER_BOUND, -1};
  const auto completed =
      fixture::process::run_process(process_test::child_double("out=to-the-file err=captured"), options);
  EXPECT_EQ(completed.wait_status, 0);
  EXPECT_EQ(completed.stdout_bytes, "");
  EXPECT_EQ(completed.stderr_bytes, "captured");
  std::stringstream written;
  // Reads the file afresh through its path, from the start, independent of the offset of the
  // descriptor the child wrote through.
  written << std::ifstream(file).rdbuf();
  EXPECT_EQ(written.str(), "to-the-file");
}

}  // namespace
