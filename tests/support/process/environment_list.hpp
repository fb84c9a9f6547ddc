#pragma once
// A child's environment, prepared as a list of "NAME=value" entries and handed
// to the spawn call, so that preparing a child never touches the environment
// of the process that starts it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixture::process {

class EnvironmentList {
 public:
  EnvironmentList() = default;

  // A copy of the calling process's environment as it is now. The caller
  // keeps other threads from changing the environment meanwhile.
  [[nodiscard]] static EnvironmentList snapshot();

  // Gives `name` the one value `value`, keeping the entry's place when there
  // is one and appending it otherwise.
  void set(std::string_view name, std::string_view value);
  // Removes every entry of `name`.
  void remove(std::string_view name);
  // The value of `name`, if it has an entry.
  [[nodiscard]] std::optional<std::string_view> get(std::string_view name) const;

  // "NAME=value" entries in order.
  [[nodiscard]] const std::vector<std::string>& entries() const noexcept { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace fixture::process
