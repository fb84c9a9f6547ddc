/*
 * Turns a failed check into one printed line and an abort of the process.
 */
#include "oracle/require.hpp"

#include <cstdio>
#include <cstdlib>

namespace oracle {

void require(bool kept, std::string_view promise) {
  if (kept) return;
  // The explicit length is needed because a string_view need not end in NUL.
  std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(promise.size()), promise.data());
  std::abort();
}

}  // namespace oracle
