// Parsing the record the host sends on standard input.

#include "yix/hook_record.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
using yix::BadHookRecord;
using yix::parse_hook_record;

// The absent agent_id is an empty optional, not an empty string; that difference is what tells a
// main session from a subagent.
TEST(HookRecordTest, ReadsSessionAndOptionalAgent) {
  const auto main_session = parse_hook_record(R"({"session_id":"sess-1"})");
  EXPECT_EQ(main_session.session_id, "sess-1");
  EXPECT_FALSE(main_session.agent_id.has_value());

  const auto subagent = parse_hook_record(R"({"session_id":"sess-parent","agent_id":"sub-1"})");
  EXPECT_EQ(subagent.session_id, "sess-parent");
  EXPECT_EQ(subagent.agent_id, "sub-1");
}

TEST(HookRecordTest, NullAgentCountsAsAbsentAndUnknownMembersAreIgnored) {
  // The space in front and the line end behind are also part of the test: JSON allows white space
  // around the value.
  const auto record = parse_hook_record(
      " {\"session_id\":\"s\",\"agent_id\":null,\"tool_name\":\"Bash\",\"tool_input\":{\"command\":\"ls\"}}\n");
  EXPECT_EQ(record.session_id, "s");
  EXPECT_FALSE(record.agent_id.has_value());
}

TEST(HookRecordTest, OnlyTopLevelMembersCountAndARepeatedNameKeepsItsLastValue) {
  // Taking a nested agent_id for a real one would turn a main session into a subagent and silence
  // it.
  const auto nested = parse_hook_record(R"({"tool_input":{"session_id":"inner","agent_id":"inner"},"session_id":"s"})");
  EXPECT_EQ(nested.session_id, "s");
  EXPECT_FALSE(nested.agent_id.has_value());

  // The last value wins even when it is null, so the earlier "a" is dropped and the agent counts
  // as absent.
  const auto repeated =
      parse_hook_record(R"({"session_id":"first","agent_id":"a","session_id":"last","agent_id":null})");
  EXPECT_EQ(repeated.session_id, "last");
  EXPECT_FALSE(repeated.agent_id.has_value());
}

TEST(HookRecordTest, NonAsciiTextInAValidRecordIsKept) {
  // C3 A9 is one letter in UTF-8 and must come back as the same two bytes.
  EXPECT_EQ(parse_hook_record("{\"session_id\":\"s\xC3\xA9\"}").session_id, "s\xC3\xA9");
}

struct BadRecordCase {
  const char* label;
  std::string bytes;
  const char* reason;  // a part of the message
};

class BadHookRecordTest : public testing::TestWithParam<BadRecordCase> {};

// Catches BadHookRecord alone: any other exception leaves the body and fails the test, so the
// parser may not let the JSON library's own errors through.
TEST_P(BadHookRecordTest, IsRejectedWithOneLineReason) {
  const BadRecordCase& bad = GetParam();
  try {
    (void)parse_hook_record(bad.bytes);
    FAIL() << "accepted " << bad.label;
  } catch (const BadHookRecord& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(bad.reason), std::string::npos) << message;
    EXPECT_FALSE(message.empty());
    // The message becomes part of a one-line diagnostic, so it may hold no line end.
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// The object {"session_id":"s"} fills offsets 0 to 17, so a NUL right after it is at 18. 1e400 is
// beyond the largest double, about 1.8e308, and spoils the record although no one needs that
// member. C3 must be followed by a byte from 80 to BF, and 28 is not one. A wrong type for
// agent_id is an error, unlike null.
INSTANTIATE_TEST_SUITE_P(
    Records, BadHookRecordTest,
    testing::Values(
        BadRecordCase{"empty", "", "empty"}, BadRecordCase{"white_space_only", " \n\t", "empty"},
        BadRecordCase{"truncated", R"({"session_id":"s")", "not valid JSON"},
        BadRecordCase{"two_values", R"({"session_id":"s"}{})", "not valid JSON"},
        BadRecordCase{"nul_after_the_object", std::string(R"({"session_id":"s"})") + '\0' + "junk",
                      "NUL byte at offset 18"},
        BadRecordCase{"nul_before_the_object", std::string(1, '\0') + R"({"session_id":"s"})", "NUL byte at offset 0"},
        BadRecordCase{"nul_inside_a_string", std::string(R"({"session_id":"a)") + '\0' + "b\"}", "NUL byte"},
        BadRecordCase{"number_beyond_a_double", R"({"session_id":"s","n":1e400})", "not valid JSON"},
        BadRecordCase{"invalid_utf8_in_string", "{\"session_id\":\"\xFF\xFE\"}", "not valid JSON"},
        BadRecordCase{"invalid_utf8_outside_string", "\xC3\x28", "not valid JSON"},
        BadRecordCase{"array", R"([{"session_id":"s"}])", "not a JSON object"},
        BadRecordCase{"string", R"("session_id")", "not a JSON object"},
        BadRecordCase{"null", "null", "not a JSON object"},
        BadRecordCase{"no_session", R"({"agent_id":"a"})", "session_id"},
        BadRecordCase{"session_only_in_a_nested_object", R"({"tool_input":{"session_id":"s"}})", "session_id"},
        BadRecordCase{"numeric_session", R"({"session_id":7})", "session_id"},
        BadRecordCase{"numeric_agent", R"({"session_id":"s","agent_id":1})", "agent_id"}),
    unit_test::ByLabel());

}  // namespace
