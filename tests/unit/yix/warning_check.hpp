#pragma once
// What every warning of yix must look like on standard error: exactly one
// non-empty line, and nothing a terminal could take as a control: no C0
// byte but the final line feed, no DEL, no C1 control, only well-formed
// UTF-8. Checked independently of yix's own escaping.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/utf8.hpp"

namespace yix_test {

[[nodiscard]] inline testing::AssertionResult is_one_warning_line(std::string_view err) {
  if (err.empty()) return testing::AssertionFailure() << "standard error is empty: the warning is missing";
  if (!err.ends_with('\n')) return testing::AssertionFailure() << "the warning does not end with a line feed";
  const std::string_view line = err.substr(0, err.size() - 1);
  if (line.empty()) return testing::AssertionFailure() << "the warning is an empty line";
  for (std::size_t at = 0; at < line.size(); ++at) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte < 0x20 || byte == 0x7F) {
      return testing::AssertionFailure() << "control byte " << static_cast<int>(byte) << " at offset " << at
                                         << " (a second line, or a raw control) in: " << text::to_text_lossy(err);
    }
    // U+0080..U+009F in UTF-8: C2 80..C2 9F.
    if (byte == 0xC2 && at + 1 < line.size() && static_cast<unsigned char>(line[at + 1]) <= 0x9F) {
      return testing::AssertionFailure() << "C1 control at offset " << at << " in: " << text::to_text_lossy(err);
    }
  }
  if (!text::is_valid_utf8(line)) return testing::AssertionFailure() << "not UTF-8: " << text::to_text_lossy(err);
  return testing::AssertionSuccess();
}

}  // namespace yix_test
