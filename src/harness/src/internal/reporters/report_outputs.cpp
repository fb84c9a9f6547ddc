#include "internal/reporters/report_outputs.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <system_error>

#include "internal/output_sink.hpp"
#include "internal/reporters/reporters.hpp"
#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"

namespace harness::internal {

struct ReportOutputs::File {
  File(std::string file_path, const ReportSettings& settings, bool is_log)
      : path(std::move(file_path)),
        fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)),
        buffer(fd.get()),
        stream(&buffer) {
    posix::check_errno(fd.get(), fmt::format("open {}", path));
    reporter = is_log ? make_log_reporter(settings, stream) : make_reporter(settings, stream);
  }

  std::string path;
  posix::UniqueFd fd;
  FdStreamBuffer buffer;
  std::ostream stream;
  std::unique_ptr<Reporter> reporter;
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
      file->stream.flush();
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
      error_buffer_(STDERR_FILENO),
      error_stream_(&error_buffer_),
      warnings_(make_warning_reporter(error_stream_)) {
  ReportSettings file_settings = console_settings;
  file_settings.color = false;
  for (const ReportFile& file : files) {
    file_settings.format = file.format;
    files_.push_back(std::make_unique<File>(file.path, file_settings, false));
  }
  if (logfile) files_.push_back(std::make_unique<File>(*logfile, file_settings, true));
  tee_ = std::make_unique<TeeReporter>(*console_, files_, *warnings_, error_stream_);
}

ReportOutputs::~ReportOutputs() = default;

std::optional<std::string> ReportOutputs::write_error() const {
  for (const auto& file : files_) {
    if (const std::error_code error = file->buffer.error()) {
      return fmt::format("failed to write the report file {}: {}", file->path, error.message());
    }
  }
  return std::nullopt;
}

}  // namespace harness::internal
