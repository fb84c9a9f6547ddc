#pragma once
// Concurrent claims of one home by threads of this process, as the POSIX and
// Windows claim tests make them: each holds the home's lock until every
// claim has come for it (each platform knows that its own way), then lets
// them meet. The claims then take the lock one after another, the last after
// all the others' writes: yix's own bound on the wait, meant for one run
// behind another, runs out on a loaded machine (under wine above all), so
// each claim waits up to CLAIM_WAIT, and one that throws anyway fails the
// test rather than the whole program.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string_view>

namespace yix_test {

inline constexpr int CLAIM_COUNT = 16;
inline constexpr std::chrono::seconds CLAIM_WAIT{30};
// The sentinels the claims meet: none, and one of an older version.
inline constexpr std::string_view RECORDED_BEFORE[] = {"", R"({"version":"1.0.0"})"};

// What the claims came to.
struct ClaimCount {
  std::atomic<int> winners{0};
  std::atomic<int> failed{0};
};

// One claim of version 9.9.9 on `home`, counted in `count`.
void claim_counted(const std::filesystem::path& home, ClaimCount& count) noexcept;

// Exactly one claim won and none failed, and the sentinel records 9.9.9.
void expect_one_winner(const std::filesystem::path& home, const ClaimCount& count, std::string_view recorded_before);

}  // namespace yix_test
