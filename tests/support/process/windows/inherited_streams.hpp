#pragma once
// The three handles a child gets as its standard input, output and error:
// inheritable copies made for the one start, which a handle list hands to
// that child alone (see spawned_child.cpp), and which are closed once it has
// started.

#include <array>

#include "os/windows/unique_handle.hpp"
#include "support/process/spawned_child.hpp"

namespace fixture::process::windows {

// An empty handle for a stream chosen closed. A descriptor is the caller's C
// runtime descriptor (the runner's pipes come as one too); the null device is
// NUL, opened for reading as standard input and for writing otherwise.
// Throws std::invalid_argument for StreamChoice::pipe(), std::system_error
// naming the call and the stream otherwise.
[[nodiscard]] std::array<os::UniqueHandle, 3> inherited_streams(const StandardStreams& streams);

}  // namespace fixture::process::windows
