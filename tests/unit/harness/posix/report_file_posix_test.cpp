// The report files where only POSIX gives the path: /proc, which takes no
// file; symbolic links; FIFOs, sockets and devices; directory modes; inode
// numbers; and threads made unable to start through glibc's default thread
// attributes.
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json_lines.hpp"
#include "os/unique_fd.hpp"
#include "report_file_fixture.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"
#include "test_only/forked_child.hpp"
#include "test_only/xml_well_formed.hpp"

namespace report_file_test {

// Beside the cases' structs, where argument-dependent lookup finds it.
using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): for the cases defined here

using harness::TestRecord;
using harness_test::json_lines;
using harness_test::record;
using harness_test::run_captured;
using nlohmann::json;

class ReportFileTestOnPosix : public ReportFileTest {};

// The JUnit file is created at the run's first event, through a temporary
// beside it; /proc takes no new file, even from root.
TEST_F(ReportFileTestOnPosix, AJunitFileInADirectoryThatTakesNoFileStopsTheRunBeforeAnyTest) {
  const auto run = run_captured(TABLE, {"--report", "junit=/proc/harness-report.xml"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_NE(run.err.find("error: cannot create the report file /proc/harness-report.xml: "), std::string::npos)
      << run.err;
}

// Makes every thread started after it fail to start (pthread_create
// answers EAGAIN): the default stack becomes larger than any address space.
// Works for root as for anyone and under the sanitizers, and a
// DefaultThreadStack restores the default when the run is over.
void a_refuses_new_threads() {
  pthread_attr_t huge_stack;
  ASSERT_EQ(::pthread_attr_init(&huge_stack), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&huge_stack, std::size_t{1} << 50), 0);
  ASSERT_EQ(::pthread_setattr_default_np(&huge_stack), 0);
  ::pthread_attr_destroy(&huge_stack);
}

// Puts back, when it goes, the default thread attributes it found.
class [[nodiscard]] DefaultThreadStack {
 public:
  DefaultThreadStack() { saved_ = ::pthread_getattr_default_np(&attributes_) == 0; }
  DefaultThreadStack(const DefaultThreadStack&) = delete;
  DefaultThreadStack& operator=(const DefaultThreadStack&) = delete;
  ~DefaultThreadStack() {
    if (!saved_) return;
    ::pthread_setattr_default_np(&attributes_);
    ::pthread_attr_destroy(&attributes_);
  }
  [[nodiscard]] bool saved() const { return saved_; }

 private:
  pthread_attr_t attributes_{};
  bool saved_ = false;
};

// The second test's thread cannot start: the run ends with 101 as before,
// and every report, the console's in each format among them, names the
// error and closes with the run (JUnit counts an error, the JSON stream ends
// with its suite event), instead of a green page of zero tests.
TEST_F(ReportFileTestOnPosix, ATestThreadThatCannotStartIsAnErrorInEveryReport) {
  static constexpr TestRecord THREADS_REFUSED[] = {record("a_refuses_new_threads", &a_refuses_new_threads),
                                                   record("b_cannot_start", &passes), record("c_not_run", &passes)};
  const std::string message = "failed to start the thread of test 'b_cannot_start': ";
  for (const char* console : {"pretty", "terse", "json", "junit"}) {
    SCOPED_TRACE(console);
    const DefaultThreadStack restored;
    ASSERT_TRUE(restored.saved());
    const auto run =
        run_captured(THREADS_REFUSED, {"--test-threads", "1", "--format", console, "--report", "junit=" + path("r.xml"),
                                       "--report", "json=" + path("r.json"), "--logfile", path("run.log")});
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(g_bodies_run, 0);
    EXPECT_NE(run.err.find("error: " + message), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("failed to start the thread of test "), std::string::npos) << run.out;

    const std::string junit = read(path("r.xml"));
    EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
    EXPECT_NE(junit.find(R"(tests="3" failures="0" errors="1" skipped="1")"), std::string::npos) << junit;
    EXPECT_NE(junit.find(R"(<error message="failed to start the thread of test )"), std::string::npos) << junit;

    const std::vector<json> events = json_lines(read(path("r.json")));
    ASSERT_EQ(events.size(), 8u) << read(path("r.json"));
    EXPECT_EQ(events[4]["name"], "b_cannot_start");
    EXPECT_EQ(events[4]["event"], "failed");
    EXPECT_NE(events[4]["stdout"].get<std::string>().find(message), std::string::npos) << events[4];
    EXPECT_EQ(events[6]["event"], "ignored");
    EXPECT_EQ(events.back()["type"], "suite");
    EXPECT_EQ(events.back()["event"], "failed");
    EXPECT_EQ(events.back()["failed"], 1);
    EXPECT_EQ(events.back()["ignored"], 1);

    EXPECT_EQ(read(path("run.log")), "ok a_refuses_new_threads\nfailed b_cannot_start\nignored c_not_run\n");
  }
}

// What a run of a_ok left in each of the three report files, as the
// failures of a check name it; empty when each holds its whole report.
std::string passing_reports_problem(const std::string& junit, const std::string& json_stream, const std::string& log) {
  std::string problem;
  if (const std::string xml = harness_test::xml_problem(junit);
      !xml.empty() || junit.find(R"(name="a_ok")") == std::string::npos) {
    problem += "JUnit: " + xml + "\n" + junit + "\n";
  }
  const std::vector<json> events = json_lines(json_stream);
  if (events.empty() || events.back()["type"] != "suite" || events.back()["event"] != "ok") {
    problem += "JSON:\n" + json_stream + "\n";
  }
  if (log != "ok a_ok\n") problem += "log:\n" + log + "\n";
  return problem;
}

// A name as long as a directory entry takes (NAME_MAX) takes every report,
// and the JUnit file is still replaced whole, through a rename (a new
// inode), not written over in place: its temporary is named apart from it,
// no longer than it.
TEST_F(ReportFileTestOnPosix, ANameAsLongAsADirectoryEntryTakesEveryReport) {
  const std::string longest(NAME_MAX, 'r');
  for (const char* kind : {"junit", "json", "log"}) {
    SCOPED_TRACE(kind);
    const fs::path directory = dir_ / kind;
    fs::create_directory(directory);
    const std::string file = (directory / longest).string();
    write(file, "old");
    // Held open, so that its inode cannot be freed and handed to one of the
    // run's temporaries: replaced or not, the old file stays this one.
    const os::UniqueFd old_file(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(old_file.get(), 0) << file;
    struct stat before {};
    ASSERT_EQ(::fstat(old_file.get(), &before), 0);
    const std::vector<std::string> args = kind == std::string_view("log")
                                              ? std::vector<std::string>{"--logfile", file, "a_ok"}
                                              : std::vector<std::string>{"--report", kind + ("=" + file), "a_ok"};
    const auto run = run_captured(TABLE, args);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino != before.st_ino, kind == std::string_view("junit")) << "replaced rather than rewritten";
    char first[4] = {};
    const ssize_t size = ::pread(old_file.get(), first, sizeof first, 0);
    ASSERT_GE(size, 0);
    EXPECT_EQ(std::string_view(first, size) == "old", kind == std::string_view("junit"))
        << "the old file keeps its bytes only when replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
  }
  EXPECT_EQ(passing_reports_problem(read((dir_ / "junit" / longest).string()), read((dir_ / "json" / longest).string()),
                                    read((dir_ / "log" / longest).string())),
            "");
}

// A report file that the user may write, in a directory that they may not:
// JUnit's file takes its report in place, as the line reports do. Root
// ignores the directory's mode, so the run drops it in a forked child, as
// the fixture's tests do.
TEST_F(ReportFileTestOnPosix, AWritableFileInADirectoryTheUserCannotWriteTakesEveryReport) {
  const fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  for (const char* name : {"r.xml", "r.json", "run.log"}) {
    write((locked / name).string(), "old");
    fs::permissions(locked / name, fs::perms::all);
  }
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  const int status = unit_test::exit_status_of_forked([&] {
    if (!unit_test::drop_root()) return 10;
    const auto run = run_captured(
        TABLE, {"--report", "junit=" + (locked / "r.xml").string(), "--report", "json=" + (locked / "r.json").string(),
                "--logfile", (locked / "run.log").string(), "a_ok"});
    if (run.status != 0) ::dprintf(STDERR_FILENO, "%s", run.err.c_str());
    return run.status;
  });
  fs::permissions(locked, fs::perms::all);  // for the scratch directory's removal

  EXPECT_EQ(status, 0);
  EXPECT_EQ(passing_reports_problem(read((locked / "r.xml").string()), read((locked / "r.json").string()),
                                    read((locked / "run.log").string())),
            "");
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 3);
}

// The device is known by what it is, not by its path: a link to it is the
// device too.
TEST_F(ReportFileTestOnPosix, TheNullAndFullDevicesTakeAnyNumberOfReports) {
  fs::create_symlink("/dev/null", path("sink"));
  const auto run = run_captured(
      TABLE, {"--report", "junit=/dev/null", "--report", "json=" + path("sink"), "--logfile", "/dev/null", "a_ok"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(g_bodies_run, 1);
  EXPECT_EQ(fs::status(fs::path("/dev/null")).type(), fs::file_type::character);
}

class SharedReportFileTestOnPosix : public SharedReportFileTest {};

TEST_P(SharedReportFileTestOnPosix, IsRefusedBeforeAnyTestNamingBothOptions) { expect_refused_as_shared(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedReportFileTestOnPosix,
    testing::Values(SharedFileCase{"symbolic_link",
                                   [](const fs::path& d) {
                                     fs::create_symlink(d / "F", d / "link");
                                     return std::vector<std::string>{"--report", "junit=" + (d / "F").string(),
                                                                     "--report", "json=" + (d / "link").string()};
                                   },
                                   "--report junit=@/F", "--report json=@/link"},
                    SharedFileCase{"through_a_linked_directory",
                                   [](const fs::path& d) {
                                     fs::create_directory_symlink(d, d / "again");
                                     return std::vector<std::string>{"--report",
                                                                     "json=" + (d / "again" / "new").string(),
                                                                     "--report", "junit=" + (d / "new").string()};
                                   },
                                   "--report json=@/again/new", "--report junit=@/new"},
                    SharedFileCase{"link_to_a_new_file",
                                   [](const fs::path& d) {
                                     fs::create_symlink("r.json", d / "link.log");
                                     return std::vector<std::string>{"--report", "json=" + (d / "r.json").string(),
                                                                     "--logfile", (d / "link.log").string()};
                                   },
                                   "--report json=@/r.json", "--logfile @/link.log"},
                    SharedFileCase{"chain_of_relative_links_to_a_new_file",
                                   [](const fs::path& d) {
                                     fs::create_directory(d / "sub");
                                     fs::create_symlink("sub/second", d / "first");
                                     fs::create_symlink("../new", d / "sub" / "second");
                                     return std::vector<std::string>{"--report", "junit=" + (d / "new").string(),
                                                                     "--report", "json=" + (d / "first").string()};
                                   },
                                   "--report junit=@/new", "--report json=@/first"}),
    unit_test::ByLabel());

// A path through symbolic links to a file not there yet; `make` lays the
// links in the directory and returns the path to give.
struct LinkedFileCase {
  const char* label;
  std::function<std::string(const fs::path& dir)> make;
  const char* target;  // where the report must be, below the directory
};

class LinkedReportFileTestOnPosix : public ReportFileTest, public testing::WithParamInterface<LinkedFileCase> {};

// Every report goes where the links lead, as it does to a file that exists:
// the link stays, and nothing is written beside it.
TEST_P(LinkedReportFileTestOnPosix, WritesTheFileTheLinksLeadTo) {
  const std::string given = GetParam().make(dir_);
  const fs::path target = dir_ / GetParam().target;
  for (const char* option : {"junit", "json", "log"}) {
    SCOPED_TRACE(option);
    fs::remove(target);
    const std::vector<std::string> args = option == std::string_view("log")
                                              ? std::vector<std::string>{"--logfile", given, "a_ok"}
                                              : std::vector<std::string>{"--report", option + ("=" + given), "a_ok"};
    const auto run = run_captured(TABLE, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(given)) << given;
    const std::string report = read(target.string());
    if (option == std::string_view("junit")) {
      EXPECT_EQ(harness_test::xml_problem(report), "") << report;
      EXPECT_NE(report.find(R"(name="a_ok")"), std::string::npos) << report;
    } else if (option == std::string_view("json")) {
      const std::vector<json> events = json_lines(report);
      ASSERT_FALSE(events.empty()) << target;
      EXPECT_EQ(events.back()["type"], "suite") << report;
    } else {
      EXPECT_EQ(report, "ok a_ok\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedReportFileTestOnPosix,
                         testing::Values(LinkedFileCase{"relative_link_into_a_directory",
                                                        [](const fs::path& d) {
                                                          fs::create_directory(d / "artifacts");
                                                          fs::create_symlink("artifacts/report", d / "report");
                                                          return (d / "report").string();
                                                        },
                                                        "artifacts/report"},
                                         LinkedFileCase{"absolute_link",
                                                        [](const fs::path& d) {
                                                          fs::create_symlink(d / "elsewhere", d / "link");
                                                          return (d / "link").string();
                                                        },
                                                        "elsewhere"},
                                         // A target read against the directory that the path
                                         // gave ("deep", itself a link) would land in the
                                         // directory itself.
                                         LinkedFileCase{"relative_target_read_from_its_links_real_directory",
                                                        [](const fs::path& d) {
                                                          fs::create_directories(d / "sub" / "inner");
                                                          fs::create_directory_symlink("sub/inner", d / "deep");
                                                          fs::create_symlink("deep/x", d / "link");
                                                          fs::create_symlink("../y", d / "sub" / "inner" / "x");
                                                          return (d / "link").string();
                                                        },
                                                        "sub/y"},
                                         LinkedFileCase{"chain_of_forty_links",
                                                        [](const fs::path& d) {
                                                          for (int i = 0; i < 40; ++i) {
                                                            fs::create_symlink(
                                                                i == 39 ? "end" : "l" + std::to_string(i + 1),
                                                                d / ("l" + std::to_string(i)));
                                                          }
                                                          return (d / "l0").string();
                                                        },
                                                        "end"}),
                         unit_test::ByLabel());

class OddReportFileTestOnPosix : public OddReportFileTest {};

TEST_P(OddReportFileTestOnPosix, IsRefusedBeforeAnyTestNamingTheFile) { expect_refused_as_odd(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OddReportFileTestOnPosix,
    testing::Values(OddFileCase{"fifo",
                                [](const fs::path& d) {
                                  std::string fifo = (d / "fifo").string();
                                  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                                  return fifo;
                                },
                                "a named pipe (FIFO)"},
                    OddFileCase{"socket",
                                [](const fs::path& d) {
                                  std::string socket_path = (d / "sock").string();
                                  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                                  sockaddr_un address{};
                                  address.sun_family = AF_UNIX;
                                  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
                                  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                                  ::close(fd);
                                  return socket_path;
                                },
                                "a socket"},
                    OddFileCase{"other_device", [](const fs::path&) { return std::string("/dev/zero"); },
                                "a character device"},
                    OddFileCase{"loop_of_links",
                                [](const fs::path& d) {
                                  fs::create_symlink("b", d / "a");
                                  fs::create_symlink("a", d / "b");
                                  return (d / "a").string();
                                },
                                "behind a loop of symbolic links"},
                    OddFileCase{"chain_of_forty_one_links",
                                [](const fs::path& d) {
                                  for (int i = 0; i < 41; ++i) {
                                    fs::create_symlink(i == 40 ? "end" : "l" + std::to_string(i + 1),
                                                       d / ("l" + std::to_string(i)));
                                  }
                                  return (d / "l0").string();
                                },
                                "behind a loop of symbolic links, or a chain of more than 40"}),
    unit_test::ByLabel());

}  // namespace
}  // namespace report_file_test
