// Each assertion form's failure message, and the debug form that messages
// use for values.
#include "harness/assertions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using harness::AssertionFailure;

// The message of the failure that `assertion` raises; fails the GoogleTest
// test when it raises none.
std::string failure_message(const std::function<void()>& assertion) {
  try {
    // Only AssertionFailure is caught here. Anything else the assertion lets out travels on to
    // GoogleTest and fails the test there, so a wrong exception type is not mistaken for a
    // message.
    assertion();
  } catch (const AssertionFailure& failure) {
    // The message is returned as a string of its own, since the failure object ends with this
    // handler.
    return failure.message();
  }
  // ADD_FAILURE does not leave the function, so the empty string is still returned. The caller's
  // comparison then fails as well, because each expected message in the table has text.
  ADD_FAILURE() << "the assertion did not fail";
  return {};
}

// Gives the macros an empty optional of a definite type. A bare std::nullopt has neither
// has_value() nor operator*.
std::optional<std::string> absent() { return std::nullopt; }
// A present value in a type of its own: the assertions take any type with
// has_value() and operator*, as the fixture's Option is, not only
// std::optional.
struct Present {
  int value;
  [[nodiscard]] bool has_value() const { return true; }
  [[nodiscard]] int operator*() const { return value; }
};

// Never returns. The int result type is there so that the call can stand where QOR_REQUIRE_OK
// expects an expression with a value.
int fails_with_enoent() { throw std::system_error(ENOENT, std::system_category(), "open sentinel"); }

// The message is a std::string and not a const char*, because two cases build theirs at run time
// by appending ENOENT_DEBUG.
struct FormCase {
  const char* label;
  std::function<void()> assertion;
  std::string message;
};

// The plain TEST cases below can share this name: they derive from testing::Test, and the
// parameterised ones are registered under the prefix Forms/.
class AssertionFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(AssertionFormTest, FailsWithItsMessage) { EXPECT_EQ(failure_message(GetParam().assertion), GetParam().message); }

// The system's wording for ENOENT differs by platform, so the expected text is computed and not
// written out. The arguments must stay the same as in fails_with_enoent(). The cases that use it
// therefore check the prefix and the ": " before the debug form, not the debug form's own wording.
const std::string ENOENT_DEBUG =
    harness::debug_form(std::system_error(ENOENT, std::system_category(), "open sentinel"));

INSTANTIATE_TEST_SUITE_P(
    Forms, AssertionFormTest,
    testing::Values(
        FormCase{"condition",
                 [] {
                   // The expected message quotes the condition as it is spelled in the source, so
                   // renaming this variable or reformatting the condition changes the message too.
                   const bool ok = false;
                   QOR_ASSERT(ok && 1 + 1 == 2);
                 },
                 "assertion failed: ok && 1 + 1 == 2"},
        FormCase{"condition_with_message", [] { QOR_ASSERT_MSG(false, "must hold (T-{})", 5); }, "must hold (T-5)"},
        FormCase{"equality_with_message",
                 [] { QOR_ASSERT_EQ_MSG(std::string("a\"b"), std::string("c\n"), "texts must match: {}", "x"); },
                 "assertion `left == right` failed: texts must match: x\n  left: \"a\\\"b\"\n right: \"c\\n\""},
        FormCase{"equality_of_optionals",
                 [] { QOR_ASSERT_EQ_MSG(absent(), std::optional<std::string>("9.9.9"), "sentinel"); },
                 "assertion `left == right` failed: sentinel\n  left: None\n right: Some(\"9.9.9\")"},
        FormCase{"present_without_message", [] { (void)QOR_REQUIRE_SOME(absent()); }, "required value was absent"},
        FormCase{"present_with_message",
                 [] { (void)QOR_REQUIRE_SOME_MSG(absent(), "sentinel must exist in {}", "/t"); },
                 "sentinel must exist in /t"},
        FormCase{"succeed_without_message", [] { (void)QOR_REQUIRE_OK(fails_with_enoent()); },
                 "required operation failed: " + ENOENT_DEBUG},
        FormCase{"succeed_with_message",
                 [] { (void)QOR_REQUIRE_OK_MSG(fails_with_enoent(), "yix binary must be built"); },
                 "yix binary must be built: " + ENOENT_DEBUG}),
    unit_test::ByLabel());

TEST(AssertionFormTest, PassingFormsHandBackTheValue) {
  EXPECT_EQ(QOR_REQUIRE_SOME(std::optional<std::string>("v")), "v");
  // The 7 comes out through Present's own operator*, which shows that the value is not taken from
  // a std::optional.
  EXPECT_EQ(QOR_REQUIRE_SOME(Present{7}), 7);
  EXPECT_EQ(QOR_REQUIRE_OK(40 + 2), 42);
}

TEST(AssertionFormTest, MessageArgumentsAreEvaluatedOnlyOnFailure) {
  int evaluated = 0;
  // Each call leaves a trace in the counter, so one needless evaluation in a passing assertion is
  // enough to make the final check fail.
  const auto count = [&] { return ++evaluated; };
  QOR_ASSERT_MSG(true, "{}", count());
  QOR_ASSERT_EQ_MSG(1, 1, "{}", count());
  (void)QOR_REQUIRE_SOME_MSG(std::optional<int>(1), "{}", count());
  EXPECT_EQ(evaluated, 0);
}

TEST(AssertionFormTest, FailureIsNotAStdException) {
  // Code under test that catches std::exception must not swallow a failed assertion.
  EXPECT_THROW(
      {
        try {
          // Were AssertionFailure derived from std::exception, the inner handler would take it and
          // EXPECT_THROW would see nothing thrown.
          QOR_ASSERT(false);
        } catch (const std::exception&) {
        }
      },
      AssertionFailure);
}

// The text is a std::string so that it can hold a NUL: the case "nul" passes the length 3
// explicitly, as a plain literal would end after the "a".
struct DebugCase {
  const char* label;
  std::string text;
  std::string debug;
};

class DebugFormTest : public testing::TestWithParam<DebugCase> {};

TEST_P(DebugFormTest, QuotesAndEscapes) { EXPECT_EQ(harness::debug_form(GetParam().text), GetParam().debug); }

INSTANTIATE_TEST_SUITE_P(Cases, DebugFormTest,
                         testing::Values(DebugCase{"plain", "9.9.9", "\"9.9.9\""}, DebugCase{"empty", "", "\"\""},
                                         DebugCase{"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                                         DebugCase{"line_ends_and_tab", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
                                         DebugCase{"nul", std::string("a\0b", 3), "\"a\\0b\""},
                                         DebugCase{"esc", "\x1b[0m", "\"\\u{1b}[0m\""},
                                         DebugCase{"del", "\x7f", "\"\\u{7f}\""},
                                         DebugCase{"non_ascii_kept", "caf\xc3\xa9", "\"caf\xc3\xa9\""}),
                         unit_test::ByLabel());

// The text inside Some() is quoted and escaped just as it is on its own, so an optional holding
// the text None cannot be confused with an empty one.
TEST(DebugFormTest, OptionalTextIsNoneOrSome) {
  EXPECT_EQ(harness::debug_form(std::optional<std::string>()), "None");
  EXPECT_EQ(harness::debug_form(std::optional<std::string>("a\"b")), "Some(\"a\\\"b\")");
}

}  // namespace
