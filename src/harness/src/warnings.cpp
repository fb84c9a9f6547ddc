#include "harness/warnings.hpp"

#include <utility>

#include "internal/test_warnings.hpp"
#include "os/standard_streams.hpp"
#include "os/system_call.hpp"
#include "text/terminal_safe.hpp"

namespace harness {

void report_warning(std::string text) noexcept {
  try {
    if (internal::TestWarnings* warnings = internal::current_test_warnings()) {
      warnings->add(std::move(text));
      return;
    }
    // Not through stdio, which a thread given up may still hold locked.
    (void)os::write_all(os::STANDARD_ERROR, "warning: " + text::terminal_safe(text) + "\n");
  } catch (...) {
    // Out of memory: nothing is left to say it with.
  }
}

WarningIfAbandoned::WarningIfAbandoned(std::string text) noexcept : WarningIfAbandoned(std::move(text), nullptr) {}

WarningIfAbandoned::WarningIfAbandoned(std::string text, std::function<bool()> still_stands) noexcept {
  internal::TestWarnings* warnings = internal::current_test_warnings();
  if (warnings == nullptr) return;
  try {
    owner_ = warnings->shared_from_this();
    id_ = owner_->add_if_abandoned(std::move(text), std::move(still_stands));
  } catch (...) {
    // Out of memory: the warning is lost with it.
    owner_.reset();
  }
}

WarningIfAbandoned::~WarningIfAbandoned() {
  if (owner_) owner_->withdraw(id_);
}

WarningIfAbandoned::WarningIfAbandoned(WarningIfAbandoned&& other) noexcept
    : owner_(std::move(other.owner_)), id_(std::exchange(other.id_, 0)) {}

}  // namespace harness
