// The environment on Windows, kept twice (the process's block and the C
// runtime's copy): what the os layer sets, both see; what it unsets, both
// lose; and a value beyond ASCII comes back as it went.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "os/environment.hpp"

namespace environment_windows_test {
namespace {

constexpr const char* NAME = "QOR_OS_TEST_VARIABLE";
constexpr const wchar_t* WIDE_NAME = L"QOR_OS_TEST_VARIABLE";

// What the process's block holds: GetEnvironmentVariableW's answer.
std::optional<std::wstring> in_the_block() {
  wchar_t value[256];
  const DWORD length = GetEnvironmentVariableW(WIDE_NAME, value, 256);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::wstring(value, length);
}

// What the C runtime's copy holds: _wgetenv's answer.
std::optional<std::wstring> in_the_runtime() {
  const wchar_t* value = _wgetenv(WIDE_NAME);
  if (value == nullptr) return std::nullopt;
  return std::wstring(value);
}

class EnvironmentTestOnWindows : public testing::Test {
 protected:
  void TearDown() override { os::unset_environment_variable(NAME); }
};

TEST_F(EnvironmentTestOnWindows, ASetValueIsSeenByTheSystemAndTheRuntime) {
  os::set_environment_variable(NAME, "on");
  EXPECT_EQ(in_the_block(), L"on");
  EXPECT_EQ(in_the_runtime(), L"on");
  EXPECT_EQ(os::environment_variable(NAME), "on");
}

TEST_F(EnvironmentTestOnWindows, AnUnsetValueIsGoneFromBoth) {
  os::set_environment_variable(NAME, "on");
  os::unset_environment_variable(NAME);
  EXPECT_EQ(in_the_block(), std::nullopt);
  EXPECT_EQ(in_the_runtime(), std::nullopt);
  EXPECT_EQ(os::environment_variable(NAME), std::nullopt);
}

// "C:\Users\Zoë\été 日本": two-byte, three-byte UTF-8 and a space.
TEST_F(EnvironmentTestOnWindows, AValueBeyondAsciiRoundTrips) {
  const std::string value = "C:\\Users\\Zo\xC3\xAB\\\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
  os::set_environment_variable(NAME, value);
  EXPECT_EQ(os::environment_variable(NAME), value);
  EXPECT_EQ(in_the_block(), L"C:\\Users\\Zo\u00EB\\\u00E9t\u00E9 \u65E5\u672C");
  EXPECT_EQ(in_the_runtime(), in_the_block());
  const auto entries = os::environment_entries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), std::string(NAME) + "=" + value), entries.end());
}

TEST_F(EnvironmentTestOnWindows, ANameWithAnEqualsSignIsRefused) {
  EXPECT_THROW(os::set_environment_variable("QOR=OS", "x"), std::system_error);
  EXPECT_EQ(os::environment_variable("QOR"), std::nullopt);
}

}  // namespace
}  // namespace environment_windows_test
