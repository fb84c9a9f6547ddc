#pragma once
// The reports of one run: the console's, the files that --report and
// --logfile ask for, and the tests' warnings on standard error, each written
// by a reporter of its own. The runner sees them as one reporter. After each
// event every file holds a whole report of the run so far: the JUnit file is
// replaced by the document of what has finished (written over in place
// where no temporary can be made beside it), the line reports get their new
// lines whole (report_destination.hpp says where each file goes).

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "internal/output_sink.hpp"
#include "internal/report_format.hpp"
#include "internal/reporters/reporter.hpp"

namespace harness::internal {

class ReportOutputs {
 public:
  // Settles where every file goes, then opens or truncates those written in
  // place. Throws ReportPathError for a path that cannot take a report (its
  // message names the option and the file) and std::system_error naming a
  // file that could not be opened.
  ReportOutputs(const ReportSettings& console_settings, std::ostream& console, std::span<const ReportFile> files,
                const std::optional<std::string>& logfile);
  ReportOutputs(const ReportOutputs&) = delete;
  ReportOutputs& operator=(const ReportOutputs&) = delete;
  ~ReportOutputs();

  // Hands each event to the console's reporter and to every file's.
  [[nodiscard]] Reporter& reporter() noexcept { return *tee_; }

  // What failed when a file could not be written in full, naming the file;
  // none when all were.
  [[nodiscard]] std::optional<std::string> write_error() const;

  // What failed when a file that is replaced whole could not be created,
  // naming the file: known after the first event, which writes every such
  // file, so that the run can stop before any test.
  [[nodiscard]] std::optional<std::string> creation_error() const;

  // One file and its reporter.
  struct File;

 private:
  std::vector<std::unique_ptr<File>> files_;
  std::unique_ptr<Reporter> console_;
  // Standard error, for the warnings; a failed write there is not the
  // report's.
  FdStreamBuffer error_buffer_;
  std::ostream error_stream_;
  std::unique_ptr<Reporter> warnings_;
  std::unique_ptr<Reporter> tee_;
};

}  // namespace harness::internal
