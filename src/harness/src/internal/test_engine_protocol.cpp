// The test engines' protocol. Bazel sets both its own sharding pair and
// GoogleTest's; other engines set GoogleTest's alone. An engine that names
// the status file expects it to exist once the program has seen the shard,
// else it takes the program for one that ignores sharding and fails it.
#include "internal/test_engine_protocol.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "harness/debug_form.hpp"
#include "internal/number_parsing.hpp"
#include "os/file.hpp"
#include "os/path_text.hpp"
#include "os/unique_fd.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

struct ShardPair {
  std::string_view total;
  std::string_view index;
};

constexpr std::array<ShardPair, 2> SHARD_PAIRS = {{
    {"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX"},
    {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"},
}};
// Both names are honoured, not just the first one set, so one run may have two files to create.
constexpr std::array<std::string_view, 2> SHARD_STATUS_VARIABLES = {"TEST_SHARD_STATUS_FILE",
                                                                    "GTEST_SHARD_STATUS_FILE"};

// An empty variable counts as unset. The name is copied because a string_view need not end in the
// null character that the lookup's C string needs.
std::optional<std::string> value_of(const EnvironmentLookup& lookup, std::string_view name) {
  const char* value = lookup(std::string(name).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

CommandLineError shard_error(std::string message) { return CommandLineError{"error: " + std::move(message)}; }

}  // namespace

TestEngine read_test_engine(const EnvironmentLookup& lookup) {
  TestEngine engine;
  for (const ShardPair& pair : SHARD_PAIRS) {
    ShardVariables variables{pair.total, pair.index, value_of(lookup, pair.total), value_of(lookup, pair.index)};
    // One half is enough to take the pair and stop looking. A half-set first pair is thus kept for
    // resolve_shard to report, not passed over in favour of a complete second pair.
    if (variables.total || variables.index) {
      engine.shard = std::move(variables);
      break;
    }
  }
  for (const std::string_view variable : SHARD_STATUS_VARIABLES) {
    if (auto path = value_of(lookup, variable)) engine.shard_status_files.push_back({variable, std::move(*path)});
  }
  engine.xml_output_file = value_of(lookup, "XML_OUTPUT_FILE");
  engine.test_filter = value_of(lookup, "TESTBRIDGE_TEST_ONLY");
  engine.premature_exit_file = value_of(lookup, "TEST_PREMATURE_EXIT_FILE");
  return engine;
}

// Three outcomes: a shard, no sharding at all, or an error to show. Options from the command line
// win outright, so the environment's values are then not even parsed and cannot cause an error.
std::variant<std::optional<Shard>, CommandLineError> resolve_shard(const Options& options, const TestEngine& engine) {
  // The command line has checked its pair already.
  if (options.shard_index || options.shard_count) {
    return Shard{options.shard_index.value_or(0), options.shard_count.value_or(1)};
  }
  if (!engine.shard) return std::nullopt;
  const ShardVariables& variables = *engine.shard;
  // read_test_engine stores a pair only when at least one half is set, so exactly one is missing
  // here and the message can name both.
  if (!variables.total || !variables.index) {
    const std::string_view set = variables.total ? variables.total_name : variables.index_name;
    const std::string_view unset = variables.total ? variables.index_name : variables.total_name;
    return shard_error(fmt::format("{} is set but {} is not; set both to run one shard, or neither", set, unset));
  }
  // The total is settled before the index is compared with it. It must not be 0, because
  // select_tests takes positions modulo this count.
  const auto total = parse_positive_count(*variables.total);
  if (!total) {
    return shard_error(
        fmt::format("{} must be a positive integer, got {}", variables.total_name, debug_form(*variables.total)));
  }
  const auto index = parse_whole_number(*variables.index);
  if (!index) {
    return shard_error(
        fmt::format("{} must be a whole number, got {}", variables.index_name, debug_form(*variables.index)));
  }
  // Indexes start at 0: with a total of 4, index 3 is the last one accepted and 4 is refused. This
  // keeps the rule index < count that Shard states.
  if (*index >= *total) {
    return shard_error(
        fmt::format("{} must be below {} ({}), got {}", variables.index_name, variables.total_name, *total, *index));
  }
  return Shard{*index, *total};
}

std::optional<std::string> touch_shard_status_files(const TestEngine& engine) {
  for (const EngineFile& file : engine.shard_status_files) {
    // Opening the file is enough, as nothing is written to it; the descriptor closes at the end of
    // each round. The first failure ends the loop, leaving later files untouched.
    const os::UniqueFd fd = os::open_for_writing(os::path_from_utf8(file.path), os::WriteMode::keep);
    if (fd.get() == -1) {
      return fmt::format(
          "error: cannot create the shard status file {} ({}): {}; check that its directory exists and "
          "is writable",
          text::terminal_safe(file.path), file.variable, std::strerror(errno));
    }
  }
  return std::nullopt;
}

// Works on its own copy of the options and returns it. The engine's report is added to those
// already asked for, and its variable's name goes along with the path.
Options with_engine_requests(Options options, const TestEngine& engine) {
  if (engine.xml_output_file) {
    options.report_files.push_back(
        {.format = ReportFormat::junit, .path = *engine.xml_output_file, .variable = "XML_OUTPUT_FILE"});
  }
  // The engine's filter counts only when the command line gave none. Adding it to others would
  // widen the selection, since a record needs to match just one filter.
  if (options.filters.empty() && engine.test_filter) options.filters.push_back(*engine.test_filter);
  return options;
}

}  // namespace harness::internal
