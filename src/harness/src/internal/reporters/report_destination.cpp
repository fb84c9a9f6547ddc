#include "internal/reporters/report_destination.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "os/file_status.hpp"
#include "os/path_text.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

namespace fs = std::filesystem;

// Whether `info` is of the character device whose node is at `device_path`,
// whatever node leads to it: the device number is what names a device, on
// every system its own. A system without that node (macOS has no /dev/full)
// has nothing that matches it.
bool is_device_at(const os::FileStatus& info, const char* device_path) {
  if (info.kind != os::FileKind::character_device) return false;
  const std::optional<os::FileStatus> device = os::file_status(device_path);
  return device && device->kind == os::FileKind::character_device && device->device == info.device;
}

bool is_discarding_device(const os::FileStatus& info) {
  return is_device_at(info, "/dev/null") || is_device_at(info, "/dev/full");
}

std::string_view kind_of(os::FileKind kind) {
  switch (kind) {
    case os::FileKind::directory: return "a directory";
    case os::FileKind::fifo: return "a named pipe (FIFO)";
    case os::FileKind::socket: return "a socket";
    case os::FileKind::character_device: return "a character device";
    case os::FileKind::block_device: return "a block device";
    default: return "not a regular file";
  }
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

  // The request is UTF-8 text: on Windows a path made from it directly
  // would read it in the ANSI code page.
  const fs::path requested = os::path_from_utf8(request.path);
  if (const std::optional<os::FileStatus> info = os::file_status(requested)) {
    if (is_discarding_device(*info)) {
      settled.destination.device = true;
      return settled;  // any number of reports may go nowhere
    }
    if (info->kind != os::FileKind::regular) {
      throw ReportPathError(fmt::format(
          "error: {}: the report file is {}; give the path of a regular file (or /dev/null to discard the report)",
          shown(request), kind_of(info->kind)));
    }
    std::error_code error;
    const fs::path file = fs::canonical(requested, error);
    if (error) {
      throw ReportPathError(
          fmt::format("error: {}: cannot resolve the report file's path: {}", shown(request), error.message()));
    }
    settled.destination.directory = file.parent_path();
    settled.destination.name = os::utf8_of(file.filename());
    settled.identity = fmt::format("{}:{}", info->file_system, info->file);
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
  fs::path next = requested;
  for (int followed = 0;; ++followed) {
    const fs::path name = next.filename();
    std::error_code error;
    const fs::path directory = fs::canonical(next.has_parent_path() ? next.parent_path() : fs::path("."), error);
    if (error || name.empty() || name == "." || name == "..") {
      const std::string led_to = followed == 0
                                     ? std::string()
                                     : fmt::format(" (its links lead to {})", text::terminal_safe(os::utf8_of(next)));
      throw ReportPathError(
          fmt::format("error: cannot create the report file: {}{}: {}; check that its directory exists and is writable",
                      shown(request), led_to, error ? error.message() : "the path names a directory"));
    }
    const fs::path file = directory / name;
    const std::optional<os::FileStatus> entry = os::link_status(file);
    if (!entry || entry->kind != os::FileKind::symbolic_link) {
      settled.destination.directory = directory;
      settled.destination.name = os::utf8_of(name);
      settled.identity = os::utf8_of(file);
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
                                        shown(request), text::terminal_safe(os::utf8_of(file)), error.message()));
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
