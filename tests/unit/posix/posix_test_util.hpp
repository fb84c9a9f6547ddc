#pragma once
// What the tests of the POSIX helpers need around them, built on those
// helpers alone so that their test program links nothing else: a pipe, a
// scratch directory, exact bytes in a file.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"
#include "test_support/scratch_dir.hpp"

namespace posix_test {

struct Pipe {
  posix::UniqueFd read_end;
  posix::UniqueFd write_end;
};

// Close-on-exec from the start; `flags` may add O_NONBLOCK to both ends.
// Throws std::system_error naming pipe2.
[[nodiscard]] inline Pipe make_pipe(int flags = 0) {
  int fds[2] = {-1, -1};
  posix::check_errno(::pipe2(fds, O_CLOEXEC | flags), "pipe2");
  return {posix::UniqueFd(fds[0]), posix::UniqueFd(fds[1])};
}

// The scratch directory of every unit test program.
using unit_test::ScratchDir;

// Creates or truncates `path` with exactly `bytes`; false when that fails.
[[nodiscard]] inline bool write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

// Every byte of a regular file, or absent when it cannot be read.
[[nodiscard]] inline std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace posix_test
