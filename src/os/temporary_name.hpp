#pragma once
// The names of the temporaries the os layer creates beside a file or in a
// parent directory: a caller's prefix and six random letters and digits.
// For the os layer's backends, which create and clear them.

#include <cstddef>
#include <string>
#include <string_view>

namespace os {

inline constexpr std::size_t TEMPORARY_SUFFIX_LENGTH = 6;

// Names taken by chance are tried again; after this many something else is
// wrong (a full directory of temporaries), and the last error is reported.
inline constexpr int MAX_TEMPORARY_NAME_TRIES = 100;

// Six letters or digits from the system's generator. Throws
// std::system_error when the generator cannot be read.
[[nodiscard]] std::string random_temporary_suffix();

// Whether `entry` is `prefix` followed by six letters or digits.
[[nodiscard]] bool is_temporary_name(std::string_view entry, std::string_view prefix) noexcept;

}  // namespace os
