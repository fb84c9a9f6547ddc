#pragma once
// What a test engine tells the program through its environment: Bazel's
// test protocol and GoogleTest's sharding variables, which engines that
// spread tests over many machines speak instead of passing options.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/command_line.hpp"
#include "internal/selection.hpp"

namespace harness::internal {

// A pair of sharding variables, as found: the first of Bazel's and
// GoogleTest's pairs of which either variable is set.
struct ShardVariables {
  std::string_view total_name;
  std::string_view index_name;
  std::optional<std::string> total;
  std::optional<std::string> index;
};

// A file the engine names through a variable.
struct EngineFile {
  std::string_view variable;
  std::string path;
};

struct TestEngine {
  std::optional<ShardVariables> shard;
  // TEST_SHARD_STATUS_FILE, GTEST_SHARD_STATUS_FILE: created to tell the
  // engine that the program shards.
  std::vector<EngineFile> shard_status_files;
  std::optional<std::string> xml_output_file;  // the JUnit report goes there too
  std::optional<std::string> test_filter;      // TESTBRIDGE_TEST_ONLY
  std::optional<std::string> premature_exit_file;
};

// Reads the engine's variables; an empty one counts as unset. Never fails:
// what the values mean is checked where they are used.
[[nodiscard]] TestEngine read_test_engine(const EnvironmentLookup& lookup);

// The shard of this run: the command line's (--shard-index, --shard-count),
// else the engine's variables, else none. A variable that is not a number,
// a total of 0, an index not below the total or one variable of a pair
// without the other gives a CommandLineError naming the variable.
[[nodiscard]] std::variant<std::optional<Shard>, CommandLineError> resolve_shard(const Options& options,
                                                                                 const TestEngine& engine);

// Creates (or keeps) each shard status file. Returns what failed, naming
// the file and its variable, or nothing.
[[nodiscard]] std::optional<std::string> touch_shard_status_files(const TestEngine& engine);

// The options with what the engine asks for added: the JUnit report to
// XML_OUTPUT_FILE, and TESTBRIDGE_TEST_ONLY as the filter when the command
// line gives none.
[[nodiscard]] Options with_engine_requests(Options options, const TestEngine& engine);

}  // namespace harness::internal
