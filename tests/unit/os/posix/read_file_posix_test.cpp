// os::read_file against what can be planted in a file's place on POSIX: a
// FIFO without a writer, a device, a link to either or to nothing. None
// blocks it or reads as present.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "os/read_file.hpp"
#include "os_test_util.hpp"
#include "test_only/by_label.hpp"

namespace read_file_posix_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;

constexpr std::size_t BOUND = 64;

struct ReadCase {
  const char* label;
  // Plants something at `path`.
  std::function<void(const fs::path& path)> plant;
  std::optional<std::string> content;
};

class ReadFileTestOnPosix : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileTestOnPosix, ReadsOnlyARegularFileWithinTheBound) {
  const os_test::ScratchDir dir;
  const fs::path path = dir.path() / "file";
  GetParam().plant(path);
  // On another thread, so that a reader that blocks fails the test instead
  // of hanging it (the thread then stays blocked until the program ends).
  auto read = std::async(std::launch::async, [&] { return os::read_file(path, BOUND); });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "read_file blocked";
  EXPECT_EQ(read.get(), GetParam().content);
}

void make_fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileTestOnPosix,
    testing::Values(
        ReadCase{"fifo_without_writer", [](const fs::path& p) { make_fifo(p); }, std::nullopt},
        ReadCase{"link_to_fifo",
                 [](const fs::path& p) {
                   make_fifo(p.parent_path() / "fifo");
                   fs::create_symlink(p.parent_path() / "fifo", p);
                 },
                 std::nullopt},
        ReadCase{"link_to_dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, std::nullopt},
        ReadCase{"link_to_dev_null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, std::nullopt},
        ReadCase{"link_to_regular_file",
                 [](const fs::path& p) {
                   (void)os_test::write_bytes(p.parent_path() / "target", "via link");
                   fs::create_symlink(p.parent_path() / "target", p);
                 },
                 "via link"},
        ReadCase{"dangling_link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "gone", p); },
                 std::nullopt}),
    unit_test::ByLabel());

}  // namespace
}  // namespace read_file_posix_test
