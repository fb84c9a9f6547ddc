#include "internal/reporters/report_destination.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

namespace fs = std::filesystem;

// Whether `info` is of the character device whose node is at `device_path`,
// whatever node leads to it: the device number (st_rdev) is what names a
// device, on every system its own. A system without that node (macOS has no
// /dev/full) has nothing that matches it.
bool is_device_at(const struct stat& info, const char* device_path) {
  struct stat device {};
  return S_ISCHR(info.st_mode) && ::stat(device_path, &device) == 0 && S_ISCHR(device.st_mode) &&
         device.st_rdev == info.st_rdev;
}

bool is_discarding_device(const struct stat& info) {
  return is_device_at(info, "/dev/null") || is_device_at(info, "/dev/full");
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

// How many symbolic links the way to a file not there yet may pass, as many
// as the kernel follows in one path (MAXSYMLINKS).
constexpr int MAX_LINKS_FOLLOWED = 40;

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
  // ELOOP: a loop of links, which the walk below names as such.
  if (errno != ENOENT && errno != ELOOP) {
    throw ReportPathError(fmt::format("error: {}: cannot use the report file: {}; check the path and its permissions",
                                      shown(request), std::strerror(errno)));
  }

  // A name not taken yet, or a symbolic link to one: the file is created
  // where the chain of links ends, each relative target read against the
  // directory of its own link, as the kernel would.
  fs::path next(request.path);
  for (int followed = 0;; ++followed) {
    const fs::path name = next.filename();
    std::error_code error;
    const fs::path directory = fs::canonical(next.has_parent_path() ? next.parent_path() : fs::path("."), error);
    if (error || name.empty() || name == "." || name == "..") {
      const std::string led_to =
          followed == 0 ? std::string() : fmt::format(" (its links lead to {})", text::terminal_safe(next.string()));
      throw ReportPathError(
          fmt::format("error: cannot create the report file: {}{}: {}; check that its directory exists and is writable",
                      shown(request), led_to, error ? error.message() : "the path names a directory"));
    }
    const fs::path file = directory / name;
    struct stat entry {};
    if (::lstat(file.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
      settled.destination.directory = directory;
      settled.destination.name = name.string();
      settled.identity = file.string();
      return settled;
    }
    if (followed == MAX_LINKS_FOLLOWED) {
      throw ReportPathError(fmt::format(
          "error: {}: the report file is behind a loop of symbolic links, or a chain of more than {}; give the "
          "path of a regular file or of a name not taken yet",
          shown(request), MAX_LINKS_FOLLOWED));
    }
    const fs::path target = fs::read_symlink(file, error);
    if (error) {
      throw ReportPathError(fmt::format("error: {}: cannot read the symbolic link {}: {}; check its permissions",
                                        shown(request), text::terminal_safe(file.string()), error.message()));
    }
    next = target.is_absolute() ? target : directory / target;
  }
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
