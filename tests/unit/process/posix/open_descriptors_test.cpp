// How a build without Linux's fast paths finds the descriptors a child
// would inherit: /dev/fd and probing agree on what is open, and only what
// is open without close-on-exec above the standard streams is listed.

#include "support/process/posix/open_descriptors.hpp"

#include <fcntl.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "os/unique_fd.hpp"

namespace open_descriptors_test {
namespace {

using ::testing::Contains;
using ::testing::Not;

TEST(OpenDescriptors, DevFdAndProbingFindTheSameDescriptors) {
  const os::UniqueFd inheritable(::open("/dev/null", O_RDONLY));
  // One descriptor with the flag and one without: both searches must report what is open, whatever
  // its close-on-exec state.
  const os::UniqueFd marked(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(inheritable.valid() && marked.valid());

  const std::optional<std::vector<int>> listed = fixture::process::descriptors_listed_in_dev_fd();
  ASSERT_TRUE(listed.has_value()) << "/dev/fd does not list this process's descriptors";
  // Sorted because the vectors are compared element by element, and a directory listing promises
  // no order.
  std::vector<int> sorted = *listed;
  std::sort(sorted.begin(), sorted.end());
  // Probing needs an upper bound, so the listing is cut at the same one. If the two descriptors
  // were 5 and 6, the limit would be 70, and anything open from 70 up would be left out of the
  // comparison.
  const int limit = std::max(inheritable.get(), marked.get()) + 64;
  std::vector<int> below_limit;
  std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(below_limit), [&](int fd) { return fd < limit; });
  EXPECT_EQ(below_limit, fixture::process::descriptors_found_by_probing(limit));
  EXPECT_THAT(sorted, Contains(inheritable.get()));
  EXPECT_THAT(sorted, Contains(marked.get()));
}

TEST(OpenDescriptors, InheritableOnesAreThoseWithoutCloseOnExecAboveTheStandardStreams) {
  const os::UniqueFd inheritable(::open("/dev/null", O_RDONLY));
  const os::UniqueFd marked(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(inheritable.valid() && marked.valid());

  // Both descriptors are still open here, so the flag alone decides which of them is listed.
  const std::vector<int> inheritable_ones = fixture::process::inheritable_descriptors();
  EXPECT_THAT(inheritable_ones, Contains(inheritable.get()));
  EXPECT_THAT(inheritable_ones, Not(Contains(marked.get())));
  // Each listed descriptor is checked, not just the two opened here, since the process may have
  // inherited others.
  for (const int fd : inheritable_ones) {
    EXPECT_GT(fd, 2);
    // This also catches a listed descriptor that is not open: fcntl then returns -1, which has the
    // FD_CLOEXEC bit set, so the result is not 0.
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
  }
}

}  // namespace
}  // namespace open_descriptors_test
