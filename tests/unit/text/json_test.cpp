// JSON read as events and written as strings and numbers: what every reader
// of the programs (the hook record, the sentinel, the hook output envelope)
// and every writer (the JSON reports, the envelope yix prints) stands on.
#include "text/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "test_only/by_label.hpp"

namespace json_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using text::JsonType;

// Writes down each event as a word: `{ key:a [ number string:x end end`.
class Transcript final : public text::JsonEvents {
 public:
  // Stops the reading at the first start of a container nested this deep.
  explicit Transcript(std::size_t stop_at_depth = std::numeric_limits<std::size_t>::max())
      : stop_at_depth_(stop_at_depth) {}

  [[nodiscard]] const std::string& words() const noexcept { return words_; }

  // Only the kind of a scalar is written down, not its value, so 1, -2 and 0.5 all become the word
  // `number`.
  bool scalar(JsonType type) override { return add(std::string(text::json_type_name(type))); }
  // The value arrives with its escapes already undone and is copied as it is, so a line feed or a
  // space inside a string shows up raw in the transcript.
  bool string(std::string& value) override { return add("string:" + value); }
  bool key(std::string& name) override { return add("key:" + name); }
  bool start(JsonType container) override {
    // The test comes before the count goes up and before a word is added, so the refused container
    // leaves no trace. With a limit of 1, `[[1]]` gives one `[`: the outer start sees depth 0 and
    // passes, the inner one sees depth 1 and returns false.
    if (depth_ == stop_at_depth_) return false;
    ++depth_;
    return add(container == JsonType::object ? "{" : "[");
  }
  // Objects and arrays close with the same word, so a transcript tells them apart only by their
  // `{` or `[`.
  bool end() override {
    --depth_;
    return add("end");
  }

 private:
  // Returns true every time, so an event handler can hand the result straight back as its wish to
  // go on reading.
  bool add(const std::string& word) {
    words_ += words_.empty() ? "" : " ";
    words_ += word;
    return true;
  }

  std::size_t stop_at_depth_;
  // Containers now open: raised by an accepted start, lowered by the matching end.
  std::size_t depth_ = 0;
  std::string words_;
};

struct ReadCase {
  const char* label;
  std::string bytes;
  std::string words;  // what the reader was told
  // Being empty also chooses the branch the test takes, so a case that should fail needs some text
  // here.
  std::string error;  // a part of the reason it stopped; empty when read whole
};

class ReadJsonTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadJsonTest, TellsTheEventsAndWhyItStopped) {
  const ReadCase& c = GetParam();
  Transcript transcript;
  const std::optional<std::string> error = text::read_json(c.bytes, transcript);
  // A failing case compares the reason alone. Events told before the fault are not checked, which
  // is why those rows leave `words` empty even where the reader had already heard some, as with
  // `{"a":1`.
  if (c.error.empty()) {
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(transcript.words(), c.words);
  } else {
    ASSERT_NE(error, std::nullopt) << "read whole: " << transcript.words();
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    // The input may hold line ends of its own, so this is asked of each failing case.
    EXPECT_EQ(error->find('\n'), std::string::npos) << "the reason stands on one line: " << *error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadJsonTest,
    testing::Values(ReadCase{"every_kind_of_value", R"({"a":[1,-2,0.5,"x",true,null],"b":{}})",
                             "{ key:a [ number number number string:x boolean null end key:b { end end", ""},
                    ReadCase{"a_lone_scalar", "42", "number", ""},
                    ReadCase{"escapes_are_undone", R"(["a\"b\\c\u00e9\n"])", "[ string:a\"b\\c\xc3\xa9\n end", ""},
                    ReadCase{"white_space_and_a_byte_order_mark_around", "\xEF\xBB\xBF \t\r\n[] \n", "[ end", ""},
                    ReadCase{"nothing", "", "", "syntax error"},
                    ReadCase{"a_second_value", "1 2", "", "expected end of input"},
                    ReadCase{"unclosed", R"({"a":1)", "", "syntax error"},
                    ReadCase{"raw_control_character_in_a_string", "[\"a\x01\"]", "", "syntax error"},
                    ReadCase{"ill_formed_utf8", "[\"\xff\"]", "", "ill-formed UTF-8 byte"},
                    ReadCase{"number_beyond_a_double", "1e400", "", "number overflow"},
                    // The parser would read `{}` and take the NUL for the end.
                    ReadCase{"nul_byte", std::string("{}\0{", 4), "", "NUL byte at offset 2"}),
    unit_test::ByLabel());

TEST(ReadJsonTest, AReaderThatStopsEndsTheReading) {
  Transcript transcript(1);
  // The reason is compared whole here, unlike the table's partial match: a reader's refusal must
  // be reported as such and not as a syntax error.
  EXPECT_EQ(text::read_json("[[1]]", transcript), "stopped by the reader");
  EXPECT_EQ(transcript.words(), "[");
}

struct QuoteCase {
  const char* label;
  std::string text;
  std::string quoted;
};

class JsonQuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(JsonQuoteTest, QuotesAndReadsBack) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(text::json_quote(c.text, text::IllFormedUtf8::replace), c.quoted);
  // Every row is valid UTF-8, so the choice between replacing and refusing must make no
  // difference.
  EXPECT_EQ(text::json_quote(c.text, text::IllFormedUtf8::refuse), c.quoted);
  Transcript transcript;
  EXPECT_EQ(text::read_json(c.quoted, transcript), std::nullopt);
  // Comparing the whole transcript shows that the quoted form is one string value and nothing
  // more, with the original bytes back, NUL included.
  EXPECT_EQ(transcript.words(), "string:" + c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonQuoteTest,
    testing::Values(QuoteCase{"plain", "plain text", R"("plain text")"},
                    QuoteCase{"quote_and_backslash", R"(a"b\c)", R"("a\"b\\c")"},
                    QuoteCase{"line_breaks_and_controls", "a\nb\tc\x01\x1f", R"("a\nb\tc\u0001\u001f")"},
                    QuoteCase{"nul", std::string("a\0b", 3), R"("a\u0000b")"},
                    QuoteCase{"markup_and_non_ascii_as_they_are", "<v>caf\xc3\xa9 \xf0\x9f\x98\x80",
                              "\"<v>caf\xc3\xa9 \xf0\x9f\x98\x80\""}),
    unit_test::ByLabel());

TEST(JsonQuoteTest, BytesThatAreNotUtf8AreReplacedOrRefused) {
  // The literal is split because a hex escape takes every hex digit that follows, and `b` is one:
  // `\xffb` would be a single escape.
  EXPECT_EQ(text::json_quote("a\xff"
                             "b",
                             text::IllFormedUtf8::replace),
            "\"a\xef\xbf\xbd"
            "b\"");
  try {
    (void)text::json_quote(
        "a\xff"
        "b",
        text::IllFormedUtf8::refuse);
    // Reached only when nothing was thrown. Without it a call that quietly succeeds would pass the
    // test.
    ADD_FAILURE() << "no text::NotUtf8";
  } catch (const text::NotUtf8& error) {
    EXPECT_NE(std::string(error.what()).find("0xFF"), std::string::npos) << error.what();
  }
}

TEST(JsonNumberTest, IsTheShortestRoundTripWithAPoint) {
  EXPECT_EQ(text::json_number(1.0), "1.0");
  EXPECT_EQ(text::json_number(0.25), "0.25");
  EXPECT_EQ(text::json_number(0.1), "0.1");
  EXPECT_EQ(text::json_number(1e300), "1e+300");
  // JSON has no spelling for infinity or NaN, so both are written as null to keep the output
  // readable by any parser.
  EXPECT_EQ(text::json_number(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(text::json_number(std::nan("")), "null");
}

}  // namespace
}  // namespace json_test
