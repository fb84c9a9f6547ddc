// The primer's text and the envelope that carries it.

#include "yix/primer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr const char* REQUIRED_TEXTS[] = {
    "<qor-primer>",
    "</qor-primer>",
    "--- QOR Getting Started ---",
    "The QOR plugin is installed! Do you want a brief primer?",
    R"("Yes")",
    R"("Skip")",
    "/live",
    "/clear",
    "/commune",
    "/list-agents",
    "/send",
    "/signoff",
};

// The tags and banners of relayed yix messages: the primer must not look like one.
constexpr const char* FORBIDDEN_TEXTS[] = {
    "<yix_messages>", "<yix_message", R"(priority=")", "[YIX SYSTEM]", "[YIX SYSTEM - HIGHEST PRIORITY]",
};

TEST(PrimerTest, CarriesEveryRequiredTextAndNoMessageMarkup) {
  const std::string primer = yix::primer_text("9.9.9");
  for (const char* text : REQUIRED_TEXTS) EXPECT_NE(primer.find(text), std::string::npos) << text;
  for (const char* text : FORBIDDEN_TEXTS) EXPECT_EQ(primer.find(text), std::string::npos) << text;
}

TEST(PrimerTest, IsWrappedInItsTagAndNamesTheVersion) {
  const std::string primer = yix::primer_text("12.0.3-rc.1");
  EXPECT_EQ(primer.rfind("<qor-primer>\n", 0), 0U) << primer;
  EXPECT_TRUE(primer.ends_with("</qor-primer>")) << primer;
  EXPECT_NE(primer.find("<version>12.0.3-rc.1</version>"), std::string::npos) << primer;
  EXPECT_EQ(primer.find("9.9.9"), std::string::npos) << primer;
}

TEST(PrimerTest, DescribesEachCommandOnItsOwnLine) {
  const std::string primer = yix::primer_text("1.0.0");
  for (const char* command : {"/live ", "/clear ", "/commune ", "/list-agents ", "/send ", "/signoff "}) {
    const auto at = primer.find(command);
    ASSERT_NE(at, std::string::npos) << command;
    const auto line_end = primer.find('\n', at);
    const std::string line = primer.substr(at, line_end - at);
    EXPECT_NE(line.find(" - "), std::string::npos) << "no description: " << line;
  }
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
  EXPECT_THROW((void)yix::pre_tool_use_envelope("bad \xFF byte"), nlohmann::json::type_error);
}

}  // namespace
