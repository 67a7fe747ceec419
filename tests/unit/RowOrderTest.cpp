// The rows a cycle hands to its page and the orders the user can sort them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitors/RowOrder.h"
#include "monitors/RowTexts.h"

namespace {

TEST(CompareTextNoCase, FoldsAsciiAndLatin1CapitalsOnly) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"alpha", "ALPHA", 0},
      {"Alpha", "beta", -1},
      {"b", "A", 1},
      {"abc", "ab", 1},
      {"", "a", -1},
      {"\xC9t\xC9", "\xE9t\xE9", 0},  // E with acute, capital and small
      {"\xD7", "\xF7", -1},           // the multiplication and division signs are no letters
      {"[", "a", -1},                 // '[' lies between the capitals and the small letters
  };
  for (const Case& c : cases) {
    const int result = CompareTextNoCase(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

ListRows Rows(const std::vector<std::pair<std::string, long long>>& cells) {
  ListRows rows;
  for (const auto& [text, value] : cells) rows.push_back({{text}, {value}, {}});
  return rows;
}

TEST(SortedOrder, SortsByTextOrValueAndKeepsTheRowsOwnOrderAmongEqualCells) {
  const ListRows rows = Rows({{"b", 10}, {"A", 2}, {"a", 10}, {"c", 2}});
  EXPECT_EQ(SortedOrder(rows, 0, ColumnKind::Text, false), (std::vector<std::uint32_t>{1, 2, 0, 3}));
  EXPECT_EQ(SortedOrder(rows, 0, ColumnKind::Text, true), (std::vector<std::uint32_t>{3, 0, 1, 2}));
  EXPECT_EQ(SortedOrder(rows, 0, ColumnKind::Count, false), (std::vector<std::uint32_t>{1, 3, 0, 2}));
  EXPECT_EQ(SortedOrder(rows, 0, ColumnKind::Duration, true), (std::vector<std::uint32_t>{0, 2, 1, 3}));
}

TEST(Rows, ComeInReverseBufferOrderWithTheirIdentitiesAndSortValues) {
  const std::vector<SessionEntry> sessions = {{u"A", u"u", 1, 60, 5},
                                              {u"B", u"u", 2, 0, 0},
                                              {u"A", u"u", 3, 30, 7},
                                              {u"A", u"v", 4, 0, 0}};
  const ListRows rows = SessionRows(sessions, 1000000);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].identity, (RowIdentity{u"A", u"v", 0}));
  EXPECT_EQ(rows[1].identity, (RowIdentity{u"A", u"u", 1})) << "the second A/u of the buffer";
  EXPECT_EQ(rows[2].identity, (RowIdentity{u"B", u"u", 0}));
  EXPECT_EQ(rows[3].identity, (RowIdentity{u"A", u"u", 0}));
  EXPECT_EQ(rows[3].texts, SessionRowTexts(sessions[0], 1000000));
  EXPECT_EQ(rows[3].values, (std::vector<std::int64_t>{0, 0, 1, 1000000 - 60, 60, 5}));

  const ListRows files = FileRows({{7, 2, 3, u"C:\\x", u"ann"}, {9, 1, 0, u"C:\\y", u"bob"}});
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].identity.number, 9u);
  EXPECT_EQ(files[1].texts, (std::vector<std::string>{"C:\\x", "ann", "3", "Read/Write"}));
  EXPECT_EQ(files[1].values[2], 3);

  const ListRows shares = ShareRows({{u"docs", u"", u"C:\\d", 4}, {u"pub", u"r", u"C:\\p", 1}});
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].identity.first, u"pub");
  EXPECT_EQ(shares[1].values[3], 4);
}

}  // namespace
