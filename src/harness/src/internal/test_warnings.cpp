/*
 * Keeps a test's warnings in two lists under one mutex: those reported outright, and those that
 * count only if the test is given up. A thread-local pointer, set by TestWarningsScope, leads code
 * on the test's thread to them.
 */
#include "internal/test_warnings.hpp"

#include <vector>

namespace harness::internal {
namespace {

thread_local TestWarnings* t_test_warnings = nullptr;

}  // namespace

void TestWarnings::add(std::string text) {
  const std::lock_guard lock(mutex_);
  reported_.push_back(std::move(text));
}

std::uint64_t TestWarnings::add_if_abandoned(std::string text, std::function<bool()> still_stands) {
  const std::lock_guard lock(mutex_);
  const std::uint64_t key = next_key_++;
  if_abandoned_.push_back({key, std::move(text), std::move(still_stands)});
  return key;
}

void TestWarnings::withdraw(std::uint64_t key) noexcept {
  const std::lock_guard lock(mutex_);
  // Keys start at 1 and are not reused, so an unknown or already withdrawn key removes nothing.
  std::erase_if(if_abandoned_, [key](const IfAbandoned& entry) { return entry.key == key; });
}

std::vector<std::string> TestWarnings::of_ended_test() const {
  const std::lock_guard lock(mutex_);
  return reported_;
}

std::vector<std::string> TestWarnings::of_abandoned_test() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> all = reported_;
  for (const IfAbandoned& entry : if_abandoned_) {
    // Asked with mutex_ held: a callback that calls back into this object would deadlock.
    if (!entry.still_stands || entry.still_stands()) all.push_back(entry.text);
  }
  return all;
}

TestWarningsScope::TestWarningsScope(TestWarnings& warnings) noexcept : previous_(t_test_warnings) {
  t_test_warnings = &warnings;
}

// Restoring the previous pointer lets scopes nest.
TestWarningsScope::~TestWarningsScope() { t_test_warnings = previous_; }

TestWarnings* current_test_warnings() noexcept { return t_test_warnings; }

}  // namespace harness::internal
