// Fuzzes the escaping that makes outside bytes safe to show on a terminal:
// whatever the input, the output is valid UTF-8 (oracle/utf8_grammar) and
// holds no control character but line feed and tab, no DEL and no C1
// control, so no escape sequence can start in it; text that needs no
// escaping passes unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "oracle/require.hpp"
#include "oracle/utf8_grammar.hpp"
#include "text/terminal_safe.hpp"
#include "text/utf8.hpp"

namespace {

using oracle::require;

bool is_control(char32_t c) { return (c < 0x20 && c != U'\n' && c != U'\t') || (c >= 0x7F && c <= 0x9F); }

// True when `text` is valid UTF-8 without a control character other than
// line feed and tab.
bool is_terminal_safe(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = oracle::utf8_character_length(text, at);
    if (length == 0 || is_control(oracle::code_point_of(text.substr(at, length)))) return false;
    at += length;
  }
  return true;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string shown = text::terminal_safe(bytes);

  require(is_terminal_safe(shown), "the output is valid UTF-8 without controls other than line feed and tab");
  if (is_terminal_safe(bytes)) require(shown == bytes, "text that needs no escaping passes unchanged");
  require(std::count(shown.begin(), shown.end(), '\n') == std::count(bytes.begin(), bytes.end(), '\n'),
          "every line feed stays, and no other byte becomes one");
  require(std::count(shown.begin(), shown.end(), '\t') == std::count(bytes.begin(), bytes.end(), '\t'),
          "every tab stays, and no other byte becomes one");

  // Each character is escaped on its own, so splitting the input where a
  // character starts escapes the same, piece by piece.
  std::size_t split = bytes.size() / 2;
  while (split < bytes.size() && text::is_continuation_byte(bytes[split])) ++split;
  require(text::terminal_safe(bytes.substr(0, split)) + text::terminal_safe(bytes.substr(split)) == shown,
          "escaping at a character boundary piece by piece gives the same text");
  return 0;
}
