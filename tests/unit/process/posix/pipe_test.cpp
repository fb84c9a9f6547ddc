// The runner's pipes: both ends close-on-exec from the start, however the
// build creates them (os/pipe.hpp), and numbered above the
// standard streams even when this process runs with some of them closed.

#include "support/process/pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"

namespace pipe_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

// Closes one of this process's standard streams while it lives, and puts it
// back.
class [[nodiscard]] ClosedStream final {
 public:
  explicit ClosedStream(int stream) : stream_(stream), saved_(::fcntl(stream, F_DUPFD_CLOEXEC, 3)) { ::close(stream_); }
  ~ClosedStream() {
    if (saved_ >= 0) ::dup2(saved_, stream_);
    ::close(saved_);
  }
  ClosedStream(const ClosedStream&) = delete;
  ClosedStream& operator=(const ClosedStream&) = delete;

 private:
  int stream_;
  int saved_;
};

struct PipeCase {
  const char* label;
  std::vector<int> closed_streams;
};

class MakePipeOnPosix : public testing::TestWithParam<PipeCase> {};

TEST_P(MakePipeOnPosix, BothEndsAreCloseOnExecAndAboveTheStandardStreams) {
  std::vector<int> ends;
  {
    std::vector<std::unique_ptr<ClosedStream>> closed;
    for (const int stream : GetParam().closed_streams) closed.push_back(std::make_unique<ClosedStream>(stream));
    const fixture::process::Pipe pipe = fixture::process::make_pipe();
    for (const os::UniqueFd* end : {&pipe.read_end, &pipe.write_end}) {
      ends.push_back(end->get());
      const int flags = ::fcntl(end->get(), F_GETFD);
      EXPECT_NE(flags, -1);
      EXPECT_NE(flags & FD_CLOEXEC, 0) << "descriptor " << end->get();
    }
  }
  for (const int end : ends) EXPECT_GT(end, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, MakePipeOnPosix,
                         testing::Values(PipeCase{"streams_open", {}}, PipeCase{"input_and_error_closed", {0, 2}}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace pipe_test
