#pragma once
// The one bound on every child a unit test starts: long enough that no
// healthy run comes near it on a loaded machine, short enough that a hang of
// the code under test ends the test instead of the suite. It only stops a
// hang; no test asserts on speed.

#include <chrono>

namespace unit_test {

inline constexpr std::chrono::seconds OUTER_BOUND{30};

}  // namespace unit_test
