#include "support/process/run_process.hpp"

#include <thread>

#include "support/process/pipe.hpp"
#include "support/process/pipe_io.hpp"
#include "support/process/spawned_child.hpp"

namespace fixture::process {

CompletedProcess run_process(const Command& command, std::string_view input) {
  Pipe input_pipe = make_pipe();
  Pipe output_pipe = make_pipe();
  Pipe error_pipe = make_pipe();

  // Declared before the child so that, should anything throw, the child is
  // killed and reaped before these threads are joined.
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::jthread writer;
  std::jthread stdout_reader;
  std::jthread stderr_reader;

  SpawnedChild child =
      spawn(command, {input_pipe.read_end.get(), output_pipe.write_end.get(), error_pipe.write_end.get()});
  // The child has its own copies now. Ours must go at once: a reader sees end
  // of input only when no write end is left open anywhere.
  input_pipe.read_end.reset();
  output_pipe.write_end.reset();
  error_pipe.write_end.reset();

  writer = std::jthread(
      [fd = std::move(input_pipe.write_end), input]() mutable { write_all_then_close(std::move(fd), input); });
  stdout_reader = std::jthread(
      [fd = std::move(output_pipe.read_end), &stdout_bytes]() mutable { stdout_bytes = read_to_end(std::move(fd)); });
  stderr_reader = std::jthread(
      [fd = std::move(error_pipe.read_end), &stderr_bytes]() mutable { stderr_bytes = read_to_end(std::move(fd)); });

  writer.join();
  const int wait_status = child.wait();
  stdout_reader.join();
  stderr_reader.join();
  return {wait_status, std::move(stdout_bytes), std::move(stderr_bytes)};
}

}  // namespace fixture::process
