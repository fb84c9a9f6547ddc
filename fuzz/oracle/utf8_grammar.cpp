/*
 * Matches bytes against a table of well-formed UTF-8 sequences, each row holding one byte range
 * per position. The length, prefix and whole-text checks all rest on the same row matcher.
 * Decoding and encoding use bit arithmetic instead and do not consult the table, so they rely on
 * the caller for valid input.
 */
#include "oracle/utf8_grammar.hpp"

#include <vector>

namespace oracle {
namespace {

// Both bounds belong to the range.
struct ByteRange {
  unsigned char low;
  unsigned char high;
};

constexpr ByteRange TAIL{0x80, 0xBF};

// The alternatives of UTF8-1 .. UTF8-4 in RFC 3629, one byte range per byte.
const std::vector<std::vector<ByteRange>> ALTERNATIVES = {
    {{0x00, 0x7F}},
    {{0xC2, 0xDF}, TAIL},
    {{0xE0, 0xE0}, {0xA0, 0xBF}, TAIL},
    {{0xE1, 0xEC}, TAIL, TAIL},
    {{0xED, 0xED}, {0x80, 0x9F}, TAIL},
    {{0xEE, 0xEF}, TAIL, TAIL},
    {{0xF0, 0xF0}, {0x90, 0xBF}, TAIL, TAIL},
    {{0xF1, 0xF3}, TAIL, TAIL, TAIL},
    {{0xF4, 0xF4}, {0x80, 0x8F}, TAIL, TAIL},
};

// True when the first `length` bytes from text[at] fit `alternative`.
bool fits(const std::vector<ByteRange>& alternative, std::string_view text, std::size_t at, std::size_t length) {
  // The first test keeps the index inside the row, the second inside the text.
  if (length > alternative.size() || at + length > text.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Where char is signed, bytes from 0x80 up would compare as negative without this cast.
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (byte < alternative[i].low || byte > alternative[i].high) return false;
  }
  return true;
}

}  // namespace

std::size_t utf8_character_length(std::string_view text, std::size_t at) {
  for (const auto& alternative : ALTERNATIVES) {
    // The lead-byte ranges of the rows do not overlap, so at most one row fits and their order
    // does not matter.
    if (fits(alternative, text, at, alternative.size())) return alternative.size();
  }
  return 0;
}

bool is_utf8_prefix(std::string_view text, std::size_t at, std::size_t length) {
  for (const auto& alternative : ALTERNATIVES) {
    // E2 82 fits the first two ranges of a three-byte row and passes; ED A0 fits no row, as ED
    // needs 80 to 9F next.
    if (fits(alternative, text, at, length)) return true;
  }
  return false;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_character_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

char32_t code_point_of(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
  // The lead byte keeps 7, 5, 4 or 3 bits; each tail byte adds 6.
  constexpr char32_t lead_bits[] = {0x7F, 0x1F, 0x0F, 0x07};
  // The size, 1 to 4, picks the mask. For E2 82 AC: 0x2, then 0x82, then 0x20AC.
  char32_t code_point = byte(0) & lead_bits[character.size() - 1];
  for (std::size_t i = 1; i < character.size(); ++i) code_point = (code_point << 6) | (byte(i) & 0x3F);
  return code_point;
}

std::string encode_utf8(char32_t code_point) {
  const auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
  if (code_point < 0x80) return {byte(code_point)};
  // For example, 0xE9 gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
  if (code_point < 0x800) return {byte(0xC0 | (code_point >> 6)), byte(0x80 | (code_point & 0x3F))};
  if (code_point < 0x10000) {
    return {byte(0xE0 | (code_point >> 12)), byte(0x80 | ((code_point >> 6) & 0x3F)), byte(0x80 | (code_point & 0x3F))};
  }
  return {byte(0xF0 | (code_point >> 18)), byte(0x80 | ((code_point >> 12) & 0x3F)),
          byte(0x80 | ((code_point >> 6) & 0x3F)), byte(0x80 | (code_point & 0x3F))};
}

}  // namespace oracle
