#pragma once
// Runs the built yix as a host without a console starts it: detached, so
// that a standard stream it is not handed stays absent, as a descriptor
// closed by a POSIX host does. (A child of the process runner gets a hidden
// console instead, whose input never ends and whose output takes
// everything.) Standard error is always captured; standard input, when
// given, carries the record and is then closed; standard output, when
// given, is captured.

#include <filesystem>
#include <string_view>

#include "yix_run.hpp"

namespace yix_test {

struct DetachedStreams {
  bool input = true;
  bool output = true;
};

// `yix hook-check` in `home`, waited for at most OUTER_BOUND. Throws
// std::system_error naming the call that failed.
[[nodiscard]] ChildResult run_detached_hook_check(const std::filesystem::path& home, std::string_view record,
                                                  DetachedStreams streams);

}  // namespace yix_test
