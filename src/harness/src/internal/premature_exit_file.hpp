#pragma once
// The file by which a test engine tells a run that ended from one that was
// killed half way (TEST_PREMATURE_EXIT_FILE): created when the run starts,
// removed when it ends by returning its exit status, pass or fail. A run
// that dies by a signal, or is killed, leaves it for the engine to see.

#include <optional>
#include <string>

namespace harness::internal {

class [[nodiscard]] PrematureExitFile {
 public:
  // Creates `path` when there is one. A file that cannot be created is
  // named in a warning on standard error: the run goes on, only a crash
  // would go unseen.
  explicit PrematureExitFile(std::optional<std::string> path);
  // Removes the file (remove()).
  ~PrematureExitFile();
  PrematureExitFile(const PrematureExitFile&) = delete;
  PrematureExitFile& operator=(const PrematureExitFile&) = delete;

  // Removes the file now, for an end that skips destructors (std::_Exit);
  // a failure is named on standard error. Later calls do nothing.
  void remove() noexcept;

 private:
  std::optional<std::string> path_;  // none once removed, or when never created
};

}  // namespace harness::internal
