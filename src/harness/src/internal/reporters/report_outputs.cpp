#include "internal/reporters/report_outputs.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

#include "internal/output_sink.hpp"
#include "internal/reporters/report_destination.hpp"
#include "internal/reporters/reporters.hpp"
#include "os/atomic_file.hpp"
#include "os/file.hpp"
#include "os/path_text.hpp"
#include "os/standard_streams.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace harness::internal {
namespace {

// The JUnit report's temporaries: a fixed prefix, so that the temporary's
// name is no longer than a report's name may be.
constexpr std::string_view JUNIT_TEMPORARY_PREFIX = ".junit-report.";

// Whether replacing a file failed for want of a temporary beside it (a
// directory that the user may not write, or that refuses the rename over
// the file, a read-only file system, a name too long): the file itself may
// still take the report in place.
bool no_temporary_beside(const std::error_code& error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system || error == std::errc::filename_too_long;
}

}  // namespace

// One report file. Its reporter writes into a buffer; after each event the
// buffer goes to the file in one piece: as the whole new content (the JUnit
// document, through a rename) or as whole lines appended with one write, so
// that a run killed at any moment leaves a file that holds only complete
// documents or lines.
struct ReportOutputs::File {
  File(ReportDestination where, const ReportSettings& settings, bool is_log) : destination(std::move(where)) {
    ReportSettings file_settings = settings;
    replaced = !destination.device && settings.format == ReportFormat::junit && !is_log;
    file_settings.junit_snapshots = replaced;
    if (!replaced) open_for_lines();
    reporter = is_log ? make_log_reporter(file_settings, pending) : make_reporter(file_settings, pending);
  }

  // Opened without blocking, so that a FIFO put in the file's place since it
  // was looked at fails here (ENXIO without a reader) or is refused below
  // instead of holding the run in open().
  void open_for_lines() {
    const std::filesystem::path path = destination.device
                                           ? os::path_from_utf8(destination.path)
                                           : destination.directory / os::path_from_utf8(destination.name);
    fd = os::open_for_writing(path, os::WriteMode::append);
    os::check_errno(fd.get(), fmt::format("open {}", destination.path));
    const std::optional<bool> regular = os::is_regular_file(fd.get());
    if (!regular) throw os::os_error(errno, fmt::format("fstat {}", destination.path));
    if (destination.device == *regular) {
      throw ReportPathError(
          fmt::format("error: the report file {} changed into something else while it was opened", destination.path));
    }
    if (!destination.device && !os::truncate_to_empty(fd.get())) {
      throw os::os_error(errno, fmt::format("truncate {}", destination.path));
    }
  }

  // Writes what the reporter wrote since the last commit.
  void commit() {
    std::string bytes = std::move(pending).str();
    pending.str({});
    if (bytes.empty() || error) return;
    if (replaced && !in_place) {
      try {
        os::replace_file_atomically(destination.directory, destination.name, bytes, JUNIT_TEMPORARY_PREFIX);
        return;
      } catch (const std::system_error& failure) {
        if (!no_temporary_beside(failure.code())) {
          error = failure.code();
          return;
        }
      }
      if (!open_in_place()) return;
    }
    // The file in place holds the whole new document; the line reports
    // grow by their new lines.
    const bool written = (!replaced || os::truncate_to_empty(fd.get())) && os::write_all(fd.get(), bytes);
    if (!written) error = std::error_code(errno, std::generic_category());
  }

  // The whole document is then written over the file itself, for this and
  // every later commit: a reader may see it half written. False, with the
  // error kept, when the file cannot take it either.
  bool open_in_place() {
    try {
      open_for_lines();
    } catch (const std::system_error& failure) {
      error = failure.code();
      return false;
    } catch (const ReportPathError&) {
      error = std::make_error_code(std::errc::invalid_argument);  // no longer a regular file
      return false;
    }
    in_place = true;
    return true;
  }

  ReportDestination destination;
  bool replaced = false;
  // The replaced file is written in place, since no temporary could be made
  // beside it.
  bool in_place = false;
  os::UniqueFd fd;  // for lines and devices
  std::ostringstream pending;
  std::unique_ptr<Reporter> reporter;
  std::error_code error;  // the first failed write; later ones are not tried
};

namespace {

using File = ReportOutputs::File;

class TeeReporter final : public Reporter {
 public:
  TeeReporter(Reporter& console, std::vector<std::unique_ptr<File>>& files, Reporter& warnings,
              std::ostream& warning_stream)
      : console_(console), files_(files), warnings_(warnings), warning_stream_(warning_stream) {}

  void run_started(const RunStart& start) override {
    each([&](Reporter& reporter) { reporter.run_started(start); });
  }
  void test_started(const TestRecord& test) override {
    each([&](Reporter& reporter) { reporter.test_started(test); });
  }
  void test_running_long(const TestRecord& test) override {
    each([&](Reporter& reporter) { reporter.test_running_long(test); });
  }
  void test_finished(const TestOutcome& outcome) override {
    each([&](Reporter& reporter) { reporter.test_finished(outcome); });
  }
  void run_finished(const RunTotals& totals) override {
    each([&](Reporter& reporter) { reporter.run_finished(totals); });
  }

 private:
  template <class Event>
  void each(Event&& event) {
    event(console_);
    for (const auto& file : files_) {
      event(*file->reporter);
      file->commit();
    }
    event(warnings_);
    warning_stream_.flush();
  }

  Reporter& console_;
  std::vector<std::unique_ptr<File>>& files_;
  Reporter& warnings_;
  std::ostream& warning_stream_;
};

}  // namespace

std::unique_ptr<Reporter> make_reporter(const ReportSettings& settings, std::ostream& out) {
  switch (settings.format) {
    case ReportFormat::pretty: return make_pretty_reporter(settings, out);
    case ReportFormat::terse: return make_terse_reporter(settings, out);
    case ReportFormat::json: return make_json_reporter(settings, out);
    case ReportFormat::junit: return make_junit_reporter(settings, out);
  }
  return make_pretty_reporter(settings, out);
}

ReportOutputs::ReportOutputs(const ReportSettings& console_settings, std::ostream& console,
                             std::span<const ReportFile> files, const std::optional<std::string>& logfile)
    : console_(make_reporter(console_settings, console)),
      error_buffer_(os::STANDARD_ERROR),
      error_stream_(&error_buffer_),
      warnings_(make_warning_reporter(error_stream_)) {
  std::vector<ReportRequest> requests;
  for (const ReportFile& file : files) {
    requests.push_back({file.variable.empty() ? fmt::format("--report {}=", format_name(file.format))
                                              : fmt::format("{}=", file.variable),
                        file.path});
  }
  if (logfile) requests.push_back({"--logfile ", *logfile});
  std::vector<ReportDestination> destinations = settle_report_destinations(requests);

  ReportSettings file_settings = console_settings;
  file_settings.color = false;
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    const bool is_log = i == files.size();
    if (!is_log) file_settings.format = files[i].format;
    files_.push_back(std::make_unique<File>(std::move(destinations[i]), file_settings, is_log));
  }
  tee_ = std::make_unique<TeeReporter>(*console_, files_, *warnings_, error_stream_);
}

ReportOutputs::~ReportOutputs() = default;

std::optional<std::string> ReportOutputs::write_error() const {
  for (const auto& file : files_) {
    if (file->error) {
      return fmt::format("failed to write the report file {}: {}", file->destination.path, file->error.message());
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReportOutputs::creation_error() const {
  for (const auto& file : files_) {
    if (file->replaced && file->error) {
      return fmt::format("cannot create the report file {}: {}; check that its directory is writable",
                         file->destination.path, file->error.message());
    }
  }
  return std::nullopt;
}

}  // namespace harness::internal
