// Fuzzes the UTF-8 decoder and the lossy conversion of src/text against the
// grammar of RFC 3629 (oracle/utf8_grammar): any bytes must come out as valid
// UTF-8, valid UTF-8 must pass unchanged, and each ill-formed stretch must be
// a maximal subpart replaced by exactly one U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "oracle/require.hpp"
#include "oracle/utf8_grammar.hpp"
#include "text/utf8.hpp"

namespace {

using oracle::require;
using text::is_continuation_byte;
using text::REPLACEMENT_CHARACTER;

std::string ascii_bytes(std::string_view text) {
  std::string ascii;
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x80) ascii += byte;
  }
  return ascii;
}

std::size_t count_replacements(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(REPLACEMENT_CHARACTER); at != std::string_view::npos;
       at = text.find(REPLACEMENT_CHARACTER, at + REPLACEMENT_CHARACTER.size())) {
    ++count;
  }
  return count;
}

// Walks the input with decode_utf8 and checks each step against the grammar;
// returns how many ill-formed subparts it met and how many well-formed
// U+FFFD characters.
struct Walk {
  std::size_t ill_formed = 0;
  std::size_t replacement_characters = 0;
};

Walk check_decoder(std::string_view bytes) {
  Walk walk;
  for (std::size_t at = 0; at < bytes.size();) {
    const text::DecodedCharacter character = text::decode_utf8(bytes, at);
    require(character.length >= 1 && character.length <= 4 && at + character.length <= bytes.size(),
            "decode_utf8 takes 1 to 4 bytes, all inside the input");
    const std::string_view taken = bytes.substr(at, character.length);
    if (character.well_formed) {
      require(oracle::utf8_character_length(bytes, at) == character.length,
              "a well-formed character is one the grammar accepts, whole");
      require(oracle::encode_utf8(character.code_point) == taken,
              "a well-formed character's code point encodes back to its bytes");
      if (character.code_point == U'\uFFFD') ++walk.replacement_characters;
    } else {
      require(oracle::utf8_character_length(bytes, at) == 0, "an ill-formed sequence is no whole character");
      require(character.code_point == U'\uFFFD', "an ill-formed sequence decodes as U+FFFD");
      // A maximal subpart: the longest start of a character that could still
      // be completed, or else one byte that starts none.
      require(character.length == 1 || oracle::is_utf8_prefix(bytes, at, character.length),
              "an ill-formed subpart longer than one byte starts a character");
      require(!oracle::is_utf8_prefix(bytes, at, character.length + 1),
              "an ill-formed subpart cannot be extended by the next byte");
      ++walk.ill_formed;
    }
    at += character.length;
  }
  return walk;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool valid = oracle::is_utf8(bytes);
  require(text::is_valid_utf8(bytes) == valid, "is_valid_utf8 agrees with the grammar");

  const std::string converted = text::to_text_lossy(bytes);
  require(oracle::is_utf8(converted), "the lossy conversion gives valid UTF-8");
  if (valid) require(converted == bytes, "valid UTF-8 passes unchanged");
  require(converted.size() <= 3 * bytes.size(), "each input byte becomes at most one U+FFFD");
  require(ascii_bytes(converted) == ascii_bytes(bytes), "every ASCII byte survives, in order");

  const Walk walk = check_decoder(bytes);
  require(valid == (walk.ill_formed == 0), "the decoder finds an ill-formed sequence exactly in invalid input");
  require(count_replacements(converted) == walk.replacement_characters + walk.ill_formed,
          "each ill-formed subpart becomes exactly one U+FFFD");

  // A byte that is no continuation byte ends any sequence before it, so
  // splitting there converts the same, piece by piece.
  std::size_t split = bytes.size() / 2;
  while (split < bytes.size() && is_continuation_byte(bytes[split])) ++split;
  require(text::to_text_lossy(bytes.substr(0, split)) + text::to_text_lossy(bytes.substr(split)) == converted,
          "converting at a character boundary piece by piece gives the same text");
  return 0;
}
