#pragma once
// How one of a child's standard streams is connected: through a pipe the
// runner owns (input fed from a string, output captured), to a descriptor the
// caller prepared (a FIFO, /dev/zero, a full or broken pipe), to /dev/null,
// or not at all.

namespace fixture::process {

class StreamChoice {
 public:
  enum class Kind { pipe, descriptor, null_device, closed };

  // Standard input: a pipe fed with the run's input and then closed.
  // Standard output or error: a pipe captured into the result, up to the
  // run's capture limit.
  [[nodiscard]] static constexpr StreamChoice pipe() noexcept { return {Kind::pipe, -1}; }
  // A copy of the caller's open descriptor `fd`. The caller keeps its own and
  // closes it when it likes; the runner never reads, writes or closes it.
  [[nodiscard]] static constexpr StreamChoice descriptor(int fd) noexcept { return {Kind::descriptor, fd}; }
  // /dev/null, opened for reading as standard input, for writing otherwise.
  [[nodiscard]] static constexpr StreamChoice null_device() noexcept { return {Kind::null_device, -1}; }
  // The stream's descriptor is closed in the child.
  [[nodiscard]] static constexpr StreamChoice closed() noexcept { return {Kind::closed, -1}; }

  [[nodiscard]] constexpr Kind kind() const noexcept { return kind_; }
  // The caller's descriptor for Kind::descriptor; -1 otherwise.
  [[nodiscard]] constexpr int fd() const noexcept { return fd_; }

 private:
  constexpr StreamChoice(Kind kind, int fd) noexcept : kind_(kind), fd_(fd) {}

  Kind kind_;
  int fd_;
};

}  // namespace fixture::process
