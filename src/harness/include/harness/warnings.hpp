#pragma once
// What a test leaves wrong that its verdict does not show: something it
// made and could not undo (a temporary directory it could not remove). The
// verdict rests on what the test observed, so a warning never fails a test;
// every report names it instead:
//
//   standard error  "warning: test NAME: TEXT", when the test ends
//   JSON            a "warnings" list of texts on the test's result event
//   JUnit           "warning: TEXT" lines in the test case's <system-err>
//
// Outside a test (a thread the test started itself, a program that does not
// run under run_tests) the text goes to standard error at once, as
// "warning: TEXT".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace harness {

namespace internal {
class TestWarnings;
}  // namespace internal

// Attaches `text` to the calling test's outcome.
void report_warning(std::string text) noexcept;

// A warning that stands only if the calling test is given up (abandoned
// past its deadline's grace, or its interruption's) while this object
// lives, since the process then ends without letting the test undo what it
// made. For what the test would otherwise put right before it ends:
//
//   const harness::WarningIfAbandoned note("could not remove temporary home /tmp/x: ...");
//   ... make it, use it, undo it ...
//
// Without effect outside a test.
//
// When the test may also undo it by other means (remove the directory
// itself), `still_stands` says, as the test is given up, whether the warning
// still holds: false withdraws it. It is called on the runner's thread while
// the test's thread may still run, so it must be safe to call from there.
class [[nodiscard]] WarningIfAbandoned {
 public:
  explicit WarningIfAbandoned(std::string text) noexcept;
  WarningIfAbandoned(std::string text, std::function<bool()> still_stands) noexcept;
  ~WarningIfAbandoned();
  WarningIfAbandoned(WarningIfAbandoned&& other) noexcept;
  WarningIfAbandoned& operator=(WarningIfAbandoned&&) = delete;
  WarningIfAbandoned(const WarningIfAbandoned&) = delete;
  WarningIfAbandoned& operator=(const WarningIfAbandoned&) = delete;

 private:
  std::shared_ptr<internal::TestWarnings> owner_;
  std::uint64_t id_ = 0;
};

}  // namespace harness
