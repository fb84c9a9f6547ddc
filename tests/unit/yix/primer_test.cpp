// The primer's text and the envelope that carries it.

#include "yix/primer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "text/json.hpp"

namespace {

// The wording itself is pinned by the golden envelope of the lifecycle test;
// here, what depends on the version the hook runs as.
TEST(PrimerTest, TheVersionTagAloneFollowsTheVersion) {
  const std::string version = "12.0.3-rc.1";
  const std::string other_version = "1.0";
  const std::string primer = yix::primer_text(version);
  const std::string tag = "<version>" + version + "</version>";
  const auto at = primer.find(tag);
  ASSERT_NE(at, std::string::npos) << primer;
  EXPECT_EQ(primer.find("9.9.9"), std::string::npos) << "a version other than the one given: " << primer;

  // Nothing but the tag changes with the version.
  std::string expected_other = primer;
  expected_other.replace(at, tag.size(), "<version>" + other_version + "</version>");
  EXPECT_EQ(yix::primer_text(other_version), expected_other);
}

TEST(EnvelopeTest, IsOnePreToolUseLineCarryingTheContextUnchanged) {
  const std::string context = "line one\nline \"two\" \\ <tag> \xC3\xA9";
  const std::string line = yix::pre_tool_use_envelope(context);

  EXPECT_TRUE(line.ends_with("\n")) << line;
  EXPECT_EQ(std::ranges::count(line, '\n'), 1) << "the envelope must stand on one line: " << line;
  const auto envelope = nlohmann::json::parse(line);
  EXPECT_EQ(envelope.at("/hookSpecificOutput/hookEventName"_json_pointer), "PreToolUse");
  EXPECT_EQ(envelope.at("/hookSpecificOutput/additionalContext"_json_pointer), context);
}

TEST(EnvelopeTest, RefusesContextThatIsNotUtf8) {
  EXPECT_THROW((void)yix::pre_tool_use_envelope("bad \xFF byte"), text::NotUtf8);
}

}  // namespace
