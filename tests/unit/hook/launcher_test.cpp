/*
 * Checks how a launcher such as valgrind or qemu is put in front of the yix binary. The target's
 * name gives the name of an environment variable, its value is the launcher text, and
 * launch_command splits that text, starts the first piece and passes the others on before the
 * binary and its arguments. The test that reads the variable sets or unsets it itself, so the
 * caller's environment does not decide the result.
 */
#include "support/hook/launcher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_only/scoped_env.hpp"

using unit_test::ScopedEnv;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

TEST(LauncherTest, VariableNameIsTheTargetUpperCasedWithUnderscores) {
  EXPECT_EQ(fixture::launcher_variable_name("x86_64-linux-gnu"), "QOR_TARGET_X86_64_LINUX_GNU_RUNNER");
  EXPECT_EQ(fixture::launcher_variable_name("aarch64-unknown-linux-musl"),
            "QOR_TARGET_AARCH64_UNKNOWN_LINUX_MUSL_RUNNER");
  EXPECT_EQ(fixture::launcher_variable_name("x86_64-w64-mingw32"), "QOR_TARGET_X86_64_W64_MINGW32_RUNNER");
}

// Runs of spaces are not merged: n spaces give n + 1 pieces, so two spaces leave an empty piece
// between them and an empty text is one empty piece.
TEST(LauncherTest, SplitsAtEverySingleSpace) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {""}},
      {"qemu", {"qemu"}},
      {"qemu -L /usr", {"qemu", "-L", "/usr"}},
      {"a  b", {"a", "", "b"}},
      {" a ", {"", "a", ""}},
      {"a\tb", {"a\tb"}},
  };
  for (const auto& [text, pieces] : cases) {
    EXPECT_THAT(fixture::split_at_single_spaces(text), ElementsAreArray(pieces)) << '"' << text << '"';
  }
}

TEST(LauncherTest, WithoutLauncherTheBinaryIsStartedDirectly) {
  const fixture::process::Command command = fixture::launch_command("/build/yix", {"hook-check"}, std::nullopt);
  EXPECT_EQ(command.program, "/build/yix");
  EXPECT_FALSE(command.search_path);
  EXPECT_THAT(command.arguments, ElementsAre("hook-check"));
}

TEST(LauncherTest, LauncherPiecesComeFirstThenTheBinaryThenItsArguments) {
  const fixture::process::Command command =
      fixture::launch_command("/build/yix", {"hook-check"}, "valgrind -q  --error-exitcode=9");
  EXPECT_EQ(command.program, "valgrind");
  // A launcher may be a bare name to be found in PATH, while a binary started directly is a path
  // already.
  EXPECT_TRUE(command.search_path);
  EXPECT_THAT(command.arguments, ElementsAre("-q", "", "--error-exitcode=9", "/build/yix", "hook-check"));
}

TEST(LauncherTest, LauncherIsReadFromTheVariableOfTheTargetBuiltFor) {
  {
    const ScopedEnv launcher(fixture::launcher_variable_name(), "qemu-x86_64 -L /usr");
    EXPECT_EQ(fixture::launcher_from_environment(), "qemu-x86_64 -L /usr");
  }
  const ScopedEnv unset(fixture::launcher_variable_name(), std::nullopt);
  EXPECT_EQ(fixture::launcher_from_environment(), std::nullopt);
}

}  // namespace
