// The lossy conversion checked on hand-picked cases and, over many random
// inputs, against a reference built from the definition of UTF-8 (scalar
// values in shortest form) rather than from the table the fast path follows.

#include "text/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "harness/debug_form.hpp"

namespace {

struct LossyCase {
  std::string bytes;
  std::string text;
};

TEST(Utf8Test, EachMaximalSubpartBecomesOneReplacementCharacter) {
  const LossyCase cases[] = {
      {"", ""},
      {"ok", "ok"},
      {"\x6F\x6B\xFF\x21", "ok\uFFFD!"},
      {"\xE0\x80", "\uFFFD\uFFFD"},  // E0 needs A0..BF next
      {"\xE2\x82", "\uFFFD"},        // cut short by the end
      {"\xE2\x82\x41",
       "\uFFFD"
       "A"},  // cut short by a misfit
      {"\xE2\x82\xAC", "\u20AC"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},  // C0 and C1 only ever encode overlong forms
      {"\xC1\xBF", "\uFFFD\uFFFD"},
      {"\xC2\x7F", "\uFFFD\x7F"},
      {"\xDF\xBF", "\u07FF"},
      {"\xE0\x9F\xBF", "\uFFFD\uFFFD\uFFFD"},  // overlong: the longest form below U+0800
      {"\xE0\xA0\x80", "\u0800"},
      {"\xED\x9F\xBF", "\uD7FF"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xEF\xBF\xBD", "\uFFFD"},              // the replacement character itself passes
      {"\xF0\x8F\xBF\xBF", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x90\x80", "\uFFFD"},
      {"\xF0\x90\x80\x41",
       "\uFFFD"
       "A"},
      {"\xF0\x90\x80\x80", "\U00010000"},
      {"\xF4\x8F\xBF\xBF", "\U0010FFFF"},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\x80", "\uFFFD\uFFFD"},
      {"\x80\xBF", "\uFFFD\uFFFD"},  // continuation bytes without a lead
      {"\xFE\xFF", "\uFFFD\uFFFD"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      // The Unicode Standard's own example of U+FFFD substitution.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
      // Errors before, inside and after runs of eight ASCII bytes.
      {"abcdefghijklmnop\xFFqrstuvwx\xE2\x82", "abcdefghijklmnop\uFFFDqrstuvwx\uFFFD"},
      {"\xFF"
       "abcdefghijklmnop",
       "\uFFFD"
       "abcdefghijklmnop"},
  };
  for (const LossyCase& c : cases) {
    EXPECT_EQ(text::to_text_lossy(c.bytes), c.text) << harness::debug_form(c.bytes);
    EXPECT_EQ(text::is_valid_utf8(c.bytes), c.bytes == c.text) << harness::debug_form(c.bytes);
  }
}

// Whether `prefix` starts the UTF-8 form of some Unicode scalar value: its
// lead fixes the length and the value range that length encodes in shortest
// form, and the payload bits seen so far must leave a value in that range
// that is not a surrogate.
bool starts_a_scalar_value(std::string_view prefix) {
  const auto lead = static_cast<unsigned char>(prefix[0]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x06 ? 2
                             : (lead >> 4) == 0x0E ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || prefix.size() > length) return false;

  std::uint32_t bits = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < prefix.size(); ++i) {
    const auto next = static_cast<unsigned char>(prefix[i]);
    if ((next & 0xC0) != 0x80) return false;
    bits = (bits << 6) | (next & 0x3Fu);
  }
  const unsigned missing_bits = 6 * static_cast<unsigned>(length - prefix.size());
  const std::uint32_t low = bits << missing_bits;
  const std::uint32_t high = low | ((1u << missing_bits) - 1);

  const std::uint32_t range_low[] = {0, 0x80, 0x800, 0x10000};
  const std::uint32_t range_high[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
  const std::uint32_t from = std::max(low, range_low[length - 1]);
  const std::uint32_t to = std::min(high, range_high[length - 1]);
  if (from > to) return false;
  const bool all_surrogates = from >= 0xD800 && to <= 0xDFFF;
  return !all_surrogates;
}

// At each position, the longest start of some scalar value's form is either
// that whole form (copied) or a maximal subpart (replaced); with none, the
// byte alone is replaced.
std::string reference_lossy(std::string_view bytes, bool& valid) {
  std::string text;
  valid = true;
  while (!bytes.empty()) {
    std::size_t longest = 0;
    for (std::size_t length = 1; length <= std::min<std::size_t>(4, bytes.size()); ++length) {
      if (starts_a_scalar_value(bytes.substr(0, length))) longest = length;
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t full = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (longest == full) {
      text.append(bytes.substr(0, longest));
    } else {
      text.append("\uFFFD");
      valid = false;
    }
    bytes.remove_prefix(std::max<std::size_t>(longest, 1));
  }
  return text;
}

TEST(Utf8Test, AgreesWithTheReferenceOnRandomInput) {
  std::mt19937 random(20240607);  // NOLINT(bugprone-random-generator-seed): repeatable on purpose
  // Mostly bytes at or above 0x80, and often the lead bytes whose second byte
  // has a narrowed range, so that ill-formed and well-formed sequences mix.
  const unsigned char interesting[] = {0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4,
                                       0xF5, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF};
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<int> high_byte(0x80, 0xFF);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(interesting) - 1);
  std::uniform_int_distribution<std::size_t> size(0, 24);

  for (int round = 0; round < 200000; ++round) {
    std::string bytes(size(random), '\0');
    for (char& byte : bytes) {
      const int k = kind(random);
      const int value = k < 4 ? high_byte(random) : k < 8 ? interesting[pick(random)] : any_byte(random);
      byte = static_cast<char>(value);
    }
    bool valid = false;
    const std::string expected = reference_lossy(bytes, valid);
    ASSERT_EQ(text::to_text_lossy(bytes), expected) << harness::debug_form(bytes);
    ASSERT_EQ(text::is_valid_utf8(bytes), valid) << harness::debug_form(bytes);
  }
}

}  // namespace

namespace text {
namespace {

TEST(DecodeUtf8, CodePointsAndMaximalSubparts) {
  struct Case {
    std::string_view bytes;
    char32_t code_point;
    std::size_t length;
    bool well_formed;
  };
  for (const Case& c :
       {Case{"A", U'A', 1, true}, Case{"\xC3\xA9", U'\u00E9', 2, true}, Case{"\xE2\x82\xAC", U'\u20AC', 3, true},
        Case{"\xF0\x9F\x98\x80", U'\U0001F600', 4, true}, Case{"\xE3\x80\x80", U'\u3000', 3, true},
        Case{"\xE2\x82", U'\uFFFD', 2, false}, Case{"\xED\xA0\x80", U'\uFFFD', 1, false},
        Case{"\xF4\x90\x80\x80", U'\uFFFD', 1, false}, Case{"\x80", U'\uFFFD', 1, false}}) {
    const DecodedCharacter decoded = decode_utf8(c.bytes, 0);
    EXPECT_EQ(decoded.code_point, c.code_point) << harness::debug_form(c.bytes);
    EXPECT_EQ(decoded.length, c.length) << harness::debug_form(c.bytes);
    EXPECT_EQ(decoded.well_formed, c.well_formed) << harness::debug_form(c.bytes);
  }
}

// A cut before a continuation byte splits a character: exactly the bytes
// after a well-formed character's first are continuation bytes, and no byte
// that starts a character or stands alone outside one is.
TEST(IsContinuationByte, MarksExactlyTheBytesInsideACharacter) {
  const std::string_view characters = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\x7F";
  for (std::size_t at = 0; at < characters.size();) {
    const DecodedCharacter decoded = decode_utf8(characters, at);
    ASSERT_TRUE(decoded.well_formed) << at;
    EXPECT_FALSE(is_continuation_byte(characters[at])) << harness::debug_form(characters.substr(at, 1));
    for (std::size_t inside = at + 1; inside < at + decoded.length; ++inside) {
      EXPECT_TRUE(is_continuation_byte(characters[inside])) << harness::debug_form(characters.substr(inside, 1));
    }
    at += decoded.length;
  }
  for (const char lone : {'\x80', '\xBF'})
    EXPECT_TRUE(is_continuation_byte(lone)) << harness::debug_form(std::string(1, lone));
  for (const char other : {'\x00', '\xC0', '\xC1', '\xF5', '\xFF'}) {
    EXPECT_FALSE(is_continuation_byte(other)) << harness::debug_form(std::string(1, other));
  }
}

}  // namespace
}  // namespace text
