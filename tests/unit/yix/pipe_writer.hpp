#pragma once
// Writes bytes into a pipe on another thread, after a delay if asked, and
// stops quietly (EPIPE) once the reader has closed its end.

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "broken_pipe.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace yix_test {

class PipeWriter {
 public:
  PipeWriter(os::UniqueFd fd, std::string bytes, std::chrono::milliseconds delay = {})
      : thread_([fd = std::move(fd), bytes = std::move(bytes), delay] {
          std::this_thread::sleep_for(delay);
          (void)os::write_all(fd.get(), bytes);
        }) {
    ignore_broken_pipe_signal();
  }

 private:
  std::jthread thread_;
};

}  // namespace yix_test
