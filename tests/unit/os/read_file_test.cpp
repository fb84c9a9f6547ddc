// os::read_file, the small-file reader that yix uses for its sentinel:
// only a regular file within the bound reads as present, and nothing that
// can be planted in its place (a FIFO without a writer, a device, a link to
// either: posix/read_file_posix_test.cpp) blocks it or makes it read
// without end.

#include "os/read_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "os_test_util.hpp"
#include "test_only/by_label.hpp"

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

class ReadFileTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileTest, ReadsOnlyARegularFileWithinTheBound) {
  const os_test::ScratchDir dir;
  const fs::path path = dir.path() / "file";
  GetParam().plant(path);
  // On another thread, so that a reader that blocks fails the test instead
  // of hanging it (the thread then stays blocked until the program ends).
  auto read = std::async(std::launch::async, [&] { return os::read_file(path, BOUND); });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "read_file blocked";
  EXPECT_EQ(read.get(), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileTest,
    testing::Values(
        ReadCase{"regular", [](const fs::path& p) { (void)os_test::write_bytes(p, "text\n"); }, "text\n"},
        ReadCase{"empty", [](const fs::path& p) { (void)os_test::write_bytes(p, ""); }, ""},
        ReadCase{"at_the_bound", [](const fs::path& p) { (void)os_test::write_bytes(p, std::string(BOUND, 'x')); },
                 std::string(BOUND, 'x')},
        ReadCase{"one_byte_past_the_bound",
                 [](const fs::path& p) { (void)os_test::write_bytes(p, std::string(BOUND + 1, 'x')); }, std::nullopt},
        ReadCase{"far_past_the_bound",
                 [](const fs::path& p) { (void)os_test::write_bytes(p, std::string(100 * BOUND, 'x')); }, std::nullopt},
        ReadCase{"missing", [](const fs::path&) {}, std::nullopt},
        ReadCase{"directory", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt}),
    unit_test::ByLabel());

}  // namespace
