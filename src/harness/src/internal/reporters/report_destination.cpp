#include "internal/reporters/report_destination.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

namespace fs = std::filesystem;

bool is_discarding_device(const struct stat& info) {
  return S_ISCHR(info.st_mode) && (info.st_rdev == makedev(1, 3) || info.st_rdev == makedev(1, 7));
}

std::string_view kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

std::string shown(const ReportRequest& request) { return request.option + text::terminal_safe(request.path); }

// A destination and what makes it the same file as another: device and
// inode of what exists, the resolved directory and the name of what does
// not yet.
struct Settled {
  ReportDestination destination;
  std::string identity;
};

Settled settle(const ReportRequest& request) {
  Settled settled;
  settled.destination.path = request.path;
  if (request.path.empty())
    throw ReportPathError(fmt::format("error: {}: the report file's path is empty", request.option));

  struct stat info {};
  if (::stat(request.path.c_str(), &info) == 0) {
    if (is_discarding_device(info)) {
      settled.destination.device = true;
      return settled;  // any number of reports may go nowhere
    }
    if (!S_ISREG(info.st_mode)) {
      throw ReportPathError(fmt::format(
          "error: {}: the report file is {}; give the path of a regular file (or /dev/null to discard the report)",
          shown(request), kind_of(info.st_mode)));
    }
    std::error_code error;
    const fs::path file = fs::canonical(request.path, error);
    if (error) {
      throw ReportPathError(
          fmt::format("error: {}: cannot resolve the report file's path: {}", shown(request), error.message()));
    }
    settled.destination.directory = file.parent_path();
    settled.destination.name = file.filename().string();
    settled.identity = fmt::format("{}:{}", info.st_dev, info.st_ino);
    return settled;
  }
  if (errno != ENOENT) {
    throw ReportPathError(fmt::format("error: {}: cannot use the report file: {}; check the path and its permissions",
                                      shown(request), std::strerror(errno)));
  }

  const fs::path given(request.path);
  const fs::path name = given.filename();
  std::error_code error;
  const fs::path directory = fs::canonical(given.has_parent_path() ? given.parent_path() : fs::path("."), error);
  if (error || name.empty()) {
    throw ReportPathError(
        fmt::format("error: cannot create the report file: {}: {}; check that its directory exists and is writable",
                    shown(request), error ? error.message() : "the path names a directory"));
  }
  settled.destination.directory = directory;
  settled.destination.name = name.string();
  settled.identity = (directory / name).string();
  return settled;
}

}  // namespace

std::vector<ReportDestination> settle_report_destinations(std::span<const ReportRequest> requests) {
  std::vector<Settled> all;
  for (const ReportRequest& request : requests) {
    Settled settled = settle(request);
    for (std::size_t earlier = 0; earlier < all.size(); ++earlier) {
      if (!settled.identity.empty() && settled.identity == all[earlier].identity) {
        throw ReportPathError(fmt::format("error: {} and {} name the same file; give each report a file of its own",
                                          shown(requests[earlier]), shown(request)));
      }
    }
    all.push_back(std::move(settled));
  }
  std::vector<ReportDestination> destinations;
  destinations.reserve(all.size());
  for (Settled& settled : all) destinations.push_back(std::move(settled.destination));
  return destinations;
}

}  // namespace harness::internal
