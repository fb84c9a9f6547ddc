/*
 * Keeps a child's environment as a vector of strings, matching entries by the text before their
 * first equals sign. A snapshot can carry a name twice: reading takes the first match, while
 * setting or removing deals with every match.
 */
#include "support/process/environment_list.hpp"

#include <algorithm>

#include "os/environment.hpp"

namespace fixture::process {

namespace {

// An entry without "=" is all name, as getenv() sees it.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

EnvironmentList EnvironmentList::snapshot() {
  EnvironmentList list;
  list.entries_ = os::environment_entries();
  return list;
}

void EnvironmentList::set(std::string_view name, std::string_view value) {
  std::string entry;
  entry.reserve(name.size() + 1 + value.size());
  entry.append(name).append("=").append(value);

  const auto first = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const std::string& existing) { return name_of(existing) == name; });
  if (first == entries_.end()) {
    entries_.push_back(std::move(entry));
    return;
  }
  *first = std::move(entry);
  // The process environment may hold a name twice; the child gets it once.
  entries_.erase(std::remove_if(std::next(first), entries_.end(),
                                [&](const std::string& existing) { return name_of(existing) == name; }),
                 entries_.end());
}

void EnvironmentList::remove(std::string_view name) {
  std::erase_if(entries_, [&](const std::string& existing) { return name_of(existing) == name; });
}

// The view points into the stored entry, so a later set or remove can leave it dangling.
std::optional<std::string_view> EnvironmentList::get(std::string_view name) const {
  for (const std::string& entry : entries_) {
    if (name_of(entry) == name) {
      const std::string_view view(entry);
      // For "A=bc" and the name "A" the value starts at index 2, giving "bc". An entry without an
      // equals sign is no longer than its name and reads as empty.
      return name.size() < view.size() ? view.substr(name.size() + 1) : std::string_view();
    }
  }
  return std::nullopt;
}

}  // namespace fixture::process
