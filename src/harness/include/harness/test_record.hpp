#pragma once
// The table a test program hands to the harness: one read-only record per
// test, fixed at build time.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>

namespace harness {

// What the test exercises; the reports treat both kinds alike.
enum class TestKind { unit, integration };

// Where the test's name stands in its source file; lines and columns count
// from 1 and the end column is just past the name.
struct SourceSpan {
  std::string_view file;
  std::size_t start_line = 0;
  std::size_t start_column = 0;
  std::size_t end_line = 0;
  std::size_t end_column = 0;
};

struct TestRecord {
  std::string_view name;
  bool ignored = false;
  std::optional<std::string_view> ignore_reason;
  SourceSpan source;
  TestKind kind = TestKind::unit;
  // Fails by throwing; see assertions.hpp.
  void (*body)() = nullptr;
};

// True when the names stand in ascending byte order, which also makes them
// unique. Meant for a static_assert on the table.
constexpr bool names_in_byte_order(std::span<const TestRecord> tests) {
  return std::adjacent_find(tests.begin(), tests.end(),
                            [](const TestRecord& a, const TestRecord& b) { return !(a.name < b.name); }) == tests.end();
}

namespace internal {
// GCC and Clang place a macro's source_location at the macro's first
// character, so the name's column is found by skipping the macro's own text.
consteval SourceSpan name_span(std::size_t prefix_length, std::size_t name_length,
                               std::source_location where = std::source_location::current()) {
  const std::size_t start = where.column() + prefix_length;
  return {where.file_name(), where.line(), start, where.line(), start + name_length};
}
}  // namespace internal

}  // namespace harness

// Defines a test body `void name()` and records where its name stands.
// Write the name directly after the parenthesis: QOR_TEST(name) { ... }
#define QOR_TEST(name)                                                            \
  void name();                                                                    \
  inline constexpr ::harness::SourceSpan name##_source =                          \
      ::harness::internal::name_span(sizeof("QOR_TEST(") - 1, sizeof(#name) - 1); \
  void name()

// A table record for a test defined with QOR_TEST. The parameter is not
// called `name`, which would replace the designator `.name`; every field is
// given, since GCC warns about designated initializers that leave one out.
#define QOR_TEST_RECORD(test_name, test_kind)                                                            \
  ::harness::TestRecord {                                                                                \
    .name = #test_name, .ignored = false, .ignore_reason = ::std::nullopt, .source = test_name##_source, \
    .kind = (test_kind), .body = &(test_name)                                                            \
  }
