#pragma once
// Bytes as UTF-8 text.

#include <string>
#include <string_view>

namespace fixture {

// True when `bytes` is well-formed UTF-8 throughout.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes) noexcept;

// `bytes` as text: valid UTF-8 passes unchanged, and each maximal subpart of
// an ill-formed sequence becomes one U+FFFD (the substitution the Unicode
// Standard recommends, which Rust's from_utf8_lossy and WHATWG also follow).
[[nodiscard]] std::string to_text_lossy(std::string_view bytes);

}  // namespace fixture
