#pragma once
// JSON text as RFC 8259 writes its grammar, recognised without building a
// value. The fuzz targets judge what the project's readers accept against it:
// it shares no code with the JSON library they use.

#include <string_view>

namespace oracle {

// True when `text` is exactly one JSON value, with nothing but JSON white
// space (space, tab, line feed, carriage return) around it. Strings must be
// UTF-8 without raw control characters; a \u escape of a surrogate must be a
// high one followed by a low one (RFC 8259 section 8.2 leaves lone surrogates
// to the parser, and the parser the project uses refuses them). A NUL byte is
// never JSON white space, so a text that holds one outside a string is
// refused, and inside a string it is a raw control character.
[[nodiscard]] bool is_one_json_value(std::string_view text);

}  // namespace oracle
