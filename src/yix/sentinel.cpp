#include "yix/sentinel.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "posix/read_file.hpp"
#include "posix/system_call.hpp"
#include "yix/atomic_file.hpp"
#include "yix/directory_lock.hpp"

namespace yix {
namespace {

// Far above anything we write; a bigger file is not ours and is rewritten.
constexpr std::size_t max_sentinel_bytes = 4096;

bool records(const std::filesystem::path& home, std::string_view version) {
  const auto recorded = read_recorded_version(home);
  return recorded && *recorded == version;
}

void create_home_if_missing(const std::filesystem::path& home) {
  if (::mkdir(home.c_str(), 0755) != 0 && errno != EEXIST) {
    throw posix::os_error(errno, "create plugin home " + home.string());
  }
}

}  // namespace

std::string sentinel_content(std::string_view version) { return nlohmann::json{{"version", version}}.dump(); }

std::optional<std::string> read_recorded_version(const std::filesystem::path& home) {
  const auto bytes = posix::read_file(home / sentinel_file_name, max_sentinel_bytes);
  if (!bytes) return std::nullopt;
  const auto value = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;  // also the "discarded" value of a parse error
  const auto version = value.find("version");
  if (version == value.end() || !version->is_string()) return std::nullopt;
  return version->get<std::string>();
}

Claim claim_sentinel(const std::filesystem::path& home, std::string_view version) {
  // Fast path, taken before every tool use once the primer has been shown:
  // one open and one read, no lock and no write.
  if (records(home, version)) return Claim::already_recorded;

  create_home_if_missing(home);
  const DirectoryLock lock(home);
  // Another run may have claimed while this one waited for the lock.
  if (records(home, version)) return Claim::already_recorded;
  replace_file_atomically(home, sentinel_file_name, sentinel_content(version));
  return Claim::claimed;
}

}  // namespace yix
