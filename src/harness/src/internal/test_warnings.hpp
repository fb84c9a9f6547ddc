#pragma once
// The warnings of one running test. Its thread adds them while the runner on
// the main thread may read them at any time (a test given up at its deadline
// still shows its warnings), so they sit under a mutex; both hold them
// through a shared_ptr, since an abandoned test thread outlives the runner's
// record of it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace harness::internal {

class TestWarnings : public std::enable_shared_from_this<TestWarnings> {
 public:
  void add(std::string text);
  // Returns the key that withdraws it. `still_stands`, when given, is asked
  // by of_abandoned_test() whether the warning holds.
  [[nodiscard]] std::uint64_t add_if_abandoned(std::string text, std::function<bool()> still_stands = nullptr);
  void withdraw(std::uint64_t key) noexcept;

  // The warnings of a test that ended: those it reported.
  [[nodiscard]] std::vector<std::string> of_ended_test() const;
  // The warnings of a test given up: also those that stand only then.
  [[nodiscard]] std::vector<std::string> of_abandoned_test() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> reported_;  // guarded by mutex_
  struct IfAbandoned {
    std::uint64_t key;
    std::string text;
    std::function<bool()> still_stands;
  };
  std::vector<IfAbandoned> if_abandoned_;  // guarded by mutex_
  std::uint64_t next_key_ = 1;             // guarded by mutex_
};

// Makes report_warning() and WarningIfAbandoned on the calling thread use
// `warnings` until the scope ends.
class [[nodiscard]] TestWarningsScope {
 public:
  explicit TestWarningsScope(TestWarnings& warnings) noexcept;
  TestWarningsScope(const TestWarningsScope&) = delete;
  TestWarningsScope& operator=(const TestWarningsScope&) = delete;
  ~TestWarningsScope();

 private:
  TestWarnings* previous_;
};

// The calling thread's test warnings, or null outside a test.
[[nodiscard]] TestWarnings* current_test_warnings() noexcept;

}  // namespace harness::internal
