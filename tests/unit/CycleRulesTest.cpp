#include "monitors/CycleRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CycleRules, RefreshDecisionsFromPreviousAndCurrentCount) {
  struct Case {
    std::size_t previous, count;
    bool deleteRows, postAlert, postClear;
  };
  const Case cases[] = {
      {0, 0, false, false, false},
      {0, 3, true, true, false},
      {2, 5, true, false, false},
      {4, 4, true, false, false},
      {4, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p=" << c.previous << " n=" << c.count);
    const SessionRefresh refresh = DecideSessionRefresh(c.previous, c.count);
    EXPECT_EQ(refresh.deleteRows, c.deleteRows);
    EXPECT_EQ(refresh.postAlert, c.postAlert);
    EXPECT_EQ(refresh.postClear, c.postClear);
    EXPECT_EQ(ShouldDeleteRows(c.previous, c.count), c.deleteRows);
  }
}

TEST(CycleRules, AlertAndClearAlternateBeginningWithAlert) {
  std::vector<std::string> posts;
  std::size_t previous = 0;
  for (std::size_t count : {0u, 2u, 3u, 1u, 0u, 0u, 1u, 0u}) {
    const SessionRefresh refresh = DecideSessionRefresh(previous, count);
    if (refresh.postAlert) posts.push_back("alert");
    if (refresh.postClear) posts.push_back("clear");
    previous = count;
  }
  EXPECT_EQ(posts, (std::vector<std::string>{"alert", "clear", "alert", "clear"}));
}

TEST(CycleRules, OnlyTheWriteBitMakesReadWrite) {
  EXPECT_STREQ(PermissionText(1 | 2), "Read/Write");
  EXPECT_STREQ(PermissionText(2), "Read/Write");
  EXPECT_STREQ(PermissionText(1), "Read");
  EXPECT_STREQ(PermissionText(4), "Read");
  EXPECT_STREQ(PermissionText(0), "Read");
  EXPECT_STREQ(PermissionText(0xFFFFFFFDu), "Read");
}

}  // namespace
