/*
 * Writes the sentinel as a small JSON object and reads it back as raw text, with both directions
 * building the same path from the home directory.
 */
#include "support/sentinel_file.hpp"

#include <system_error>

#include "harness/assertions.hpp"
#include "os/file.hpp"
#include "os/read_file.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "support/path_text.hpp"
#include "text/json.hpp"
#include "text/utf8.hpp"

namespace fixture {
namespace {

std::filesystem::path sentinel_path(const std::filesystem::path& home) { return home / SENTINEL_FILE_NAME; }

// Creates or truncates `path` and writes all of `content`, resuming after
// interruptions. Throws std::system_error naming the call and the path.
void write_file(const std::filesystem::path& path, std::string_view content) {
  const os::UniqueFd file = os::open_for_writing(path, os::WriteMode::keep);
  os::check_errno(file.get(), "open " + path_text(path));
  // Must come before the write, or a shorter version would leave the tail of a longer one: 19
  // bytes for 9.9.9 over 22 for 10.10.10 would keep three old bytes.
  if (!os::truncate_to_empty(file.get())) throw os::os_error(errno, "truncate " + path_text(path));
  if (!os::write_all(file.get(), content)) throw os::os_error(errno, "write " + path_text(path));
}

}  // namespace

std::string sentinel_content(std::string_view version) {
  // Replacing ill-formed bytes keeps the written file acceptable to the UTF-8 check in
  // read_sentinel_file().
  return R"({"version":)" + text::json_quote(version, text::IllFormedUtf8::replace) + "}";
}

Option<std::string> read_sentinel_file(const std::filesystem::path& home) {
  std::optional<std::string> text = os::read_file(sentinel_path(home), SENTINEL_READ_LIMIT);
  // The JSON is not parsed, so malformed but valid UTF-8 text still comes back.
  if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
  return text;
}

void write_sentinel_file(const std::filesystem::path& home, std::string_view version) {
  QOR_REQUIRE_OK_MSG(write_file(sentinel_path(home), sentinel_content(version)), "write sentinel file");
}

}  // namespace fixture
