#include "yix/sentinel.hpp"

#include <cerrno>

#include "os/atomic_file.hpp"
#include "os/directory_lock.hpp"
#include "os/file.hpp"
#include "os/path_text.hpp"
#include "os/read_file.hpp"
#include "os/system_call.hpp"
#include "text/json.hpp"
#include "yix/json_text.hpp"

namespace yix {
namespace {

bool records(const std::filesystem::path& home, std::string_view version) {
  const auto recorded = read_recorded_version(home);
  return recorded && *recorded == version;
}

void create_home_if_missing(const std::filesystem::path& home) {
  if (!os::create_directory_if_missing(home)) throw os::os_error(errno, "create plugin home " + os::utf8_of(home));
}

}  // namespace

std::string sentinel_content(std::string_view version) {
  return R"({"version":)" + text::json_quote(version, text::IllFormedUtf8::refuse) + "}";
}

std::optional<std::string> read_recorded_version(const std::filesystem::path& home) {
  const auto bytes = os::read_file(home / SENTINEL_FILE_NAME, MAX_SENTINEL_BYTES);
  if (!bytes) return std::nullopt;
  JsonTopLevel value;
  try {
    value = parse_json_text(*bytes);
  } catch (const BadJsonText&) {
    return std::nullopt;
  }
  const std::string* version = value.string_member("version");
  if (version == nullptr) return std::nullopt;
  return *version;
}

Claim claim_sentinel(const std::filesystem::path& home, std::string_view version,
                     std::chrono::milliseconds lock_timeout) {
  const std::string content = sentinel_content(version);
  if (content.size() > MAX_SENTINEL_BYTES) {
    throw VersionTooLong("the version is " + std::to_string(version.size()) + " bytes long and its record " +
                         std::to_string(content.size()) + " bytes, over the " + std::to_string(MAX_SENTINEL_BYTES) +
                         "-byte limit of " + std::string(SENTINEL_FILE_NAME));
  }
  // Fast path, taken before every tool use once the primer has been shown:
  // one open and one read, no lock and no write.
  if (records(home, version)) return Claim::already_recorded;

  create_home_if_missing(home);
  const os::DirectoryLock lock(home, lock_timeout);
  // Writers create temporaries only under this lock, so any found now
  // belong to writers that died before their rename.
  const std::string temporaries = os::temporary_prefix_of(SENTINEL_FILE_NAME);
  os::remove_stale_temporaries(lock, temporaries);
  // Another run may have claimed while this one waited for the lock.
  if (records(home, version)) return Claim::already_recorded;
  os::replace_file_atomically(home, SENTINEL_FILE_NAME, content, temporaries);
  return Claim::claimed;
}

}  // namespace yix
