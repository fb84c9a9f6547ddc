#pragma once
// Bytes no other process can guess, from the system's generator: for names
// that must not be taken by chance or planted in advance.

#include <span>

namespace os {

// Fills `bytes` from the system's generator (getrandom on Linux, else
// /dev/urandom), resuming after interruptions and short reads. Throws
// std::system_error naming the call or the file when the generator cannot
// be read.
void fill_random(std::span<unsigned char> bytes);

}  // namespace os
