/*
 * Checks an ordered list of NAME=value entries used as a child's environment. Lists are built by
 * set() or copied from the process by snapshot(), then read back through entries(), whose order
 * matters, and get(), which tells an empty value from a missing name.
 */
#include "support/process/environment_list.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_only/scoped_env.hpp"

using unit_test::ScopedEnv;

using fixture::process::EnvironmentList;
using ::testing::ElementsAre;

namespace {

EnvironmentList list_of(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  EnvironmentList list;
  for (const auto& [name, value] : pairs) list.set(name, value);
  return list;
}

TEST(EnvironmentListTest, SetReplacesInPlaceAndAppendsNewNames) {
  EnvironmentList list = list_of({{"A", "1"}, {"B", "2"}});
  list.set("A", "3");
  list.set("C", "");
  EXPECT_THAT(list.entries(), ElementsAre("A=3", "B=2", "C="));
  EXPECT_EQ(list.get("A"), "3");
  EXPECT_EQ(list.get("C"), "");
  EXPECT_EQ(list.get("D"), std::nullopt);
}

TEST(EnvironmentListTest, RemoveTakesTheNameOnlyNotItsPrefixes) {
  EnvironmentList list = list_of({{"A", "1"}, {"AB", "2"}});
  // A match on the leading "A" alone would also take "AB=2". Removing a missing name changes
  // nothing.
  list.remove("A");
  list.remove("MISSING");
  EXPECT_THAT(list.entries(), ElementsAre("AB=2"));
}

TEST(EnvironmentListTest, SnapshotHoldsTheProcessEnvironment) {
  const EnvironmentList list = [] {
    // The variable lives only until the lambda returns, so the list must hold its own copy. The
    // "=" in the value shows that only the first one ends the name.
    const ScopedEnv variable("ENVIRONMENT_LIST_TEST", "a=b");
    return EnvironmentList::snapshot();
  }();
  EXPECT_EQ(::getenv("ENVIRONMENT_LIST_TEST"), nullptr);
  EXPECT_EQ(list.get("ENVIRONMENT_LIST_TEST"), "a=b");
}

}  // namespace
