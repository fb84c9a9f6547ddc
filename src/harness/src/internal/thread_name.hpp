#pragma once
// Test threads bear their test's name, so that debuggers, `top -H` and crash
// reports show which test a thread runs.

#include <string>
#include <string_view>

namespace harness::internal {

// Linux keeps 15 bytes of a thread name, the fewest of the systems that name
// threads. The longest prefix of `name` that fits there and does not cut a
// UTF-8 sequence in two.
[[nodiscard]] std::string thread_name_for(std::string_view name);

// Names the calling thread, where the system can (os::can_name_threads());
// a failure only costs the name, so it is ignored.
void name_current_thread(std::string_view name) noexcept;

}  // namespace harness::internal
