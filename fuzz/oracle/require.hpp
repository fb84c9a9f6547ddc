#pragma once
// How a fuzz target reports a broken promise: a line on standard error and
// abort(), which libFuzzer records as a crash together with the input.

#include <string_view>

namespace oracle {

// Aborts with "broken promise: <promise>" when `kept` is false. The input is
// never printed here: libFuzzer saves it and shows it escaped.
void require(bool kept, std::string_view promise);

}  // namespace oracle
