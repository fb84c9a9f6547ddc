// What hook-check reads from its environment.

#include "yix/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "os/path_text.hpp"
#include "test_only/by_label.hpp"
#include "yix/names.hpp"

namespace settings_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
using Environment = std::map<std::string, std::string>;

// Feeds read_settings from a map instead of the process environment, so cases cannot disturb one
// another. An absent name gives std::nullopt and a present but empty one gives "", a difference
// the cases below rely on.
yix::HookSettings settings_for(const Environment& environment) {
  return yix::read_settings([&](std::string_view name) -> std::optional<std::string> {
    const auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
  });
}

TEST(SettingsTest, RunningVersionIsTheOverrideWhenNonEmpty) {
  EXPECT_EQ(settings_for({{"QOR_OVERRIDE_PKG_VERSION", "9.9.9"}}).running_version, "9.9.9");
  EXPECT_EQ(settings_for({{"QOR_OVERRIDE_PKG_VERSION", ""}}).running_version, yix::build_version());
  EXPECT_EQ(settings_for({}).running_version, yix::build_version());
}

// The test above compares with build_version() itself, so it would pass even if that were empty;
// this one requires some text with a dot in it.
TEST(SettingsTest, BuildVersionIsStamped) {
  EXPECT_FALSE(yix::build_version().empty());
  EXPECT_NE(yix::build_version().find('.'), std::string_view::npos);
}

struct HomeCase {
  const char* label;
  Environment environment;
  std::optional<std::string> plugin_home;
};

class PluginHomeTest : public testing::TestWithParam<HomeCase> {};

TEST_P(PluginHomeTest, FollowsQorHomeThenHome) {
  const auto home = settings_for(GetParam().environment).plugin_home;
  // Compared with "/" between the parts, where Windows joins them with a
  // backslash.
  const auto generic = [](const std::filesystem::path& path) {
    // The generic form is taken in the path's own character type, so that on Windows, where it is
    // wide, nothing passes through a narrow code page before utf8_of.
    return os::utf8_of(std::filesystem::path(path.generic_string<std::filesystem::path::value_type>()));
  };
  EXPECT_EQ(home ? std::optional<std::string>(generic(*home)) : std::nullopt, GetParam().plugin_home);
}

// The user's home is HOME on the POSIX systems and USERPROFILE on Windows;
// the other system's variable is no home.
const std::string USER_HOME = yix::USER_HOME_VARIABLE;
// Must stay below USER_HOME, since globals of one file are initialised in the order they are
// defined.
const std::string OTHER_SYSTEMS_HOME = USER_HOME == "HOME" ? "USERPROFILE" : "HOME";

// QOR_HOME is taken as it stands, while the user's home gets .qor appended: /q stays /q, /h
// becomes /h/.qor. An empty variable counts as unset; otherwise an empty home would yield the
// relative path .qor, in whatever directory the hook runs.
INSTANTIATE_TEST_SUITE_P(Environments, PluginHomeTest,
                         testing::Values(HomeCase{"qor_home_first", {{"QOR_HOME", "/q"}, {USER_HOME, "/h"}}, "/q"},
                                         HomeCase{"empty_qor_home", {{"QOR_HOME", ""}, {USER_HOME, "/h"}}, "/h/.qor"},
                                         HomeCase{"home_only", {{USER_HOME, "/h"}}, "/h/.qor"},
                                         HomeCase{"both_empty", {{"QOR_HOME", ""}, {USER_HOME, ""}}, std::nullopt},
                                         HomeCase{"other_systems_home", {{OTHER_SYSTEMS_HOME, "/o"}}, std::nullopt},
                                         HomeCase{"neither", {}, std::nullopt}),
                         unit_test::ByLabel());

// The value is not parsed as a number or a boolean: "yes" raises the guard as "1" does, and an
// unset variable counts as an empty one.
TEST(SettingsTest, EchoCommuneGuardIsUpForAnyValueButEmptyOrZero) {
  EXPECT_TRUE(settings_for({{"YIX_ECHO_COMMUNE", "1"}}).echo_commune);
  EXPECT_TRUE(settings_for({{"YIX_ECHO_COMMUNE", "yes"}}).echo_commune);
  EXPECT_FALSE(settings_for({{"YIX_ECHO_COMMUNE", "0"}}).echo_commune);
  EXPECT_FALSE(settings_for({{"YIX_ECHO_COMMUNE", ""}}).echo_commune);
  EXPECT_FALSE(settings_for({}).echo_commune);
}

}  // namespace
}  // namespace settings_test
