#pragma once
// Where each report file asked for on the command line goes, settled before
// any test runs.
//
// A symbolic link is followed to where it leads, through a chain of links
// (each relative target read against its own link's directory, at most 40
// links, a loop refused), whether the file there exists yet or not: the
// report goes to that file, and the link stays. A regular file, or a name
// not taken yet, is written as a whole file: the JUnit report is replaced
// through a temporary file in the same directory (".junit-report." and six
// random characters, whatever the report's name) and a rename, the line
// reports (JSON, the log) are truncated and then appended to a whole line at
// a time. Where no temporary can be made beside the JUnit file (a directory
// the user may not write while the file is writable, a read-only file
// system, a name too long) the file itself is truncated and written over
// after each event instead, which is then not atomic: a reader may find it
// empty or half written.
//
// /dev/null and /dev/full are written in place, as a sink and as a full
// disk. Every other kind of file is refused: open() on a FIFO without a
// reader would block the run, and a terminal, socket or other device is no
// place for a report. Two requests that reach one file, however they spell
// it (a second name through "./", a symbolic or a hard link), are refused
// too: the two reports would overwrite each other.

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace harness::internal {

struct ReportRequest {
  std::string option;  // as the messages name it: "--report junit=", "--logfile "
  std::string path;    // as given
};

struct ReportDestination {
  std::string path;  // as given, for messages
  // /dev/null or /dev/full: opened and written where it is.
  bool device = false;
  // Otherwise the file itself, symbolic links resolved, so that replacing it
  // replaces what the given name leads to.
  std::filesystem::path directory;
  std::string name;
};

// A request refused; what() is the whole message.
class ReportPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One destination per request, in their order. Throws ReportPathError when
// a path leads to something other than a regular file or the two devices,
// when its directory cannot be found, when its links form a loop, or when
// two requests reach one file.
[[nodiscard]] std::vector<ReportDestination> settle_report_destinations(std::span<const ReportRequest> requests);

}  // namespace harness::internal
