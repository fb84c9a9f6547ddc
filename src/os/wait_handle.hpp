#pragma once
// What a wait may watch beside its own objects, as the platform waits: a
// descriptor that poll() watches on POSIX, a handle that
// WaitForMultipleObjects() watches on Windows. The run's interruption is
// handed to the tests as one.

namespace os {

#if defined(_WIN32)
using WaitHandle = void*;
inline constexpr WaitHandle NO_WAIT_HANDLE = nullptr;
#else
using WaitHandle = int;
inline constexpr WaitHandle NO_WAIT_HANDLE = -1;
#endif

}  // namespace os
