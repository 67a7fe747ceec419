// The rows a cycle hands to its page and the orders the user can sort them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitors/RowOrder.h"
#include "monitors/RowTexts.h"
#include "monitors/ShownText.h"

namespace {

TEST(CompareTextNoCase, FoldsTheCapitalsOfTheLatinGreekAndCyrillicScripts) {
  struct Case {
    std::u16string a, b;
    int sign;
  };
  const Case cases[] = {
      {u"alpha", u"ALPHA", 0},
      {u"Alpha", u"beta", -1},
      {u"b", u"A", 1},
      {u"abc", u"ab", 1},
      {u"", u"a", -1},
      {u"\u00C9t\u00C9", u"\u00E9t\u00E9", 0},  // E with acute, capital and small
      {u"\u00D7", u"\u00F7", -1},           // the multiplication and division signs are no letters
      {u"[", u"a", -1},                     // '[' lies between the capitals and the small letters
      {u"\u0141\u00D3D\u0179", u"\u0142\u00F3d\u017A", 0},  // Polish, from Latin Extended-A
      {u"\u0178", u"\u00FF", 0},                           // Y with diaeresis
      {u"\u03A9MEGA \u0386\u03A3", u"\u03C9mega \u03AC\u03C2", 0},  // Greek, final sigma
      {u"\u0416\u0401\u041B\u0422\u042B\u0419", u"\u0436\u0451\u043B\u0442\u044B\u0439", 0},
      {u"\u0431", u"\u0410", 1},                           // Cyrillic be after capital A
      {u"\u65E5", u"\u65E5\u672C", -1},                   // no case: by units
      {u"x\U0001F600", u"X\U0001F600", 0},
  };
  for (const Case& c : cases) {
    const int result = CompareTextNoCase(c.a, c.b);
    const int reverse = CompareTextNoCase(c.b, c.a);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << &c - cases;
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << &c - cases;
  }
}

// A text column and a column with values.
ListRows Rows(const std::vector<std::pair<std::u16string, long long>>& cells) {
  ListRowsBuilder rows(2, {1}, 0, cells.size());
  for (const auto& [text, value] : cells) {
    rows.Text(text);
    rows.Text(u"v");
    rows.EndRow({value}, 0);
  }
  return rows.Finish();
}

TEST(SortedOrder, SortsByTextOrValueAndKeepsTheRowsOwnOrderAmongEqualCells) {
  const ListRows rows = Rows({{u"b", 10}, {u"A", 2}, {u"a", 10}, {u"c", 2}});
  EXPECT_EQ(SortedOrder(rows, 0, ColumnKind::Text, false), (std::vector<std::uint32_t>{1, 2, 0, 3}));
  EXPECT_EQ(SortedOrder(rows, 0, ColumnKind::Text, true), (std::vector<std::uint32_t>{3, 0, 1, 2}));
  EXPECT_EQ(SortedOrder(rows, 1, ColumnKind::Count, false), (std::vector<std::uint32_t>{1, 3, 0, 2}));
  EXPECT_EQ(SortedOrder(rows, 1, ColumnKind::Duration, true), (std::vector<std::uint32_t>{0, 2, 1, 3}));
  const SortedRows sorted = SortRows(rows, {1, ColumnKind::Count, true});
  EXPECT_EQ(sorted.order, (std::vector<std::uint32_t>{0, 2, 1, 3}));
  EXPECT_TRUE(SortRows(rows, {}).order.empty()) << "unsorted rows show in their own order";
}

TEST(Rows, ComeInReverseBufferOrderWithTheirIdentitiesAndSortValues) {
  const std::vector<SessionEntry> sessions = {{u"A", u"u", 1, 60, 5},
                                              {u"B", u"u", 2, 0, 0},
                                              {u"A", u"u", 3, 30, 7},
                                              {u"A", u"v", 4, 0, 0}};
  SessionStarts starts;
  const ListRows rows = SessionRows(sessions, starts.See(sessions, 1000000));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.Identity(0), (RowIdentity{u"A", u"v", 3}));
  EXPECT_EQ(rows.Identity(1), (RowIdentity{u"A", u"u", 1})) << "the second A/u of the buffer";
  EXPECT_EQ(rows.Identity(2), (RowIdentity{u"B", u"u", 2}));
  EXPECT_EQ(rows.Identity(3), (RowIdentity{u"A", u"u", 0}));
  EXPECT_TRUE(rows.HasIdentity(3, {u"A", u"u", 0}));
  EXPECT_FALSE(rows.HasIdentity(3, {u"A", u"v", 0}));
  EXPECT_FALSE(rows.HasIdentity(3, {u"A", u"u", 1}));
  // The two times are made when shown, from the start.
  EXPECT_EQ(rows.Row(3), (ListRow{{u"A", u"u", u"1", u"", u"", u"00h 00m 05s"},
                                  {0, 0, 1, 1000000 - 60, -(1000000 - 60), 5},
                                  {u"A", u"u", 0}}));

  const ListRows files = FileRows({{7, 2, 3, u"C:\\x", u"ann"}, {9, 1, 0, u"C:\\y", u"bob"}});
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.Identity(0), (RowIdentity{u"", u"", 9}));
  EXPECT_EQ(files.Row(1), (ListRow{{u"C:\\x", u"ann", u"3", u"Read/Write"}, {0, 0, 3, 0}, {u"", u"", 7}}));
  EXPECT_EQ(files.Text(1, 4), u"") << "past the columns";

  const ListRows shares = ShareRows({{u"docs", u"", u"C:\\d", 4}, {u"pub", u"r", u"C:\\p", 1}});
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares.Row(0), (ListRow{{u"pub", u"r", u"C:\\p", u"1"}, {0, 0, 0, 1}, {u"pub", u"", 0}}));
  EXPECT_EQ(shares.Value(1, 3), 4);
}

// As the enumeration compares a call's opens with the rows shown, last open on top.
bool FileRowsShow(const ListRows& rows, const std::vector<FileEntry>& files) {
  if (rows.size() != files.size()) return false;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!FileRowShows(rows, row, files[files.size() - 1 - row])) return false;
  }
  return true;
}

// The file worker hands rows over only when its opens would make other rows than those shown.
TEST(FileRows, ShowTheOpensThatMadeThemAndNoOthers) {
  const std::vector<FileEntry> opens = {{7, 2, 3, u"C:\\x", u"ann"}, {9, 1, 0, u"C:\\y", u"bob"}};
  const ListRows rows = FileRows(opens);
  EXPECT_TRUE(FileRowsShow(rows, opens));
  EXPECT_TRUE(FileRowsShow(ListRows{}, {}));
  EXPECT_TRUE(FileRowsShow(rows, {{7, 3, 3, u"C:\\x", u"ann"}, {9, 1, 0, u"C:\\y", u"bob"}}))
      << "a permission the text does not show";
  const std::vector<FileEntry> others[] = {
      {opens[0]},
      {opens[1], opens[0]},
      {{8, 2, 3, u"C:\\x", u"ann"}, opens[1]},
      {{7, 1, 3, u"C:\\x", u"ann"}, opens[1]},
      {{7, 2, 4, u"C:\\x", u"ann"}, opens[1]},
      {{7, 2, 3, u"C:\\X", u"ann"}, opens[1]},
      {{7, 2, 3, u"C:\\x", u"an"}, opens[1]},
  };
  for (const auto& other : others) EXPECT_FALSE(FileRowsShow(rows, other)) << &other - others;
  // A control character is shown replaced: its rows never equal the opens, which are then
  // taken as changed, and make the same rows again.
  const std::vector<FileEntry> forged = {{1, 1, 0, u"C:\\a\nb", u"ann"}};
  EXPECT_FALSE(FileRowsShow(FileRows(forged), forged));
  EXPECT_EQ(FileRows(forged), FileRows(forged));
  EXPECT_FALSE(FileRows(forged) == rows);
}

// Names keep every character on screen; a control character in a name is shown as U+FFFD, so
// it cannot break a cell, a box's lines or a copied row.
TEST(Rows, ShowEveryCharacterOfANameAndMarkItsControlCharacters) {
  const std::u16string names = u"caf\u00e9 \u03a9 \u0416 \u65e5\u672c \U0001F600 \u20ac\u2013";
  const ListRows files = FileRows({{1, 1, 0, u"C:\\" + names, u"\u0418\u0432\u0430\u043d"}});
  EXPECT_EQ(files.Text(0, 0), u"C:\\" + names);
  EXPECT_EQ(files.Text(0, 1), u"\u0418\u0432\u0430\u043d");

  const std::u16string forged = u"a.txt\r\nMar 05 09:07:03 2026 : User x\tz\x1b[0m\x7f";
  const ListRows shares = ShareRows({{forged, forged, forged, 0}});
  const std::u16string shown = u"a.txt\uFFFD\uFFFDMar 05 09:07:03 2026 : User x\uFFFDz\uFFFD[0m\uFFFD";
  EXPECT_EQ(shares.Row(0).texts, (std::vector<std::u16string>{shown, shown, shown, u"0"}));
  EXPECT_EQ(shares.Identity(0).first, forged) << "the record is named to the system as it came";
  const ListRows sessions = SessionRows({{u"H\nX", u"u", 0, 0, 0}}, {{}});
  EXPECT_EQ(sessions.Text(0, 0), u"H\uFFFDX");
  EXPECT_EQ(sessions.Identity(0).first, u"H\nX");
  EXPECT_EQ(ShownText(std::u16string{u'u', u'\0', u'v'}), u"u\uFFFDv");
  EXPECT_EQ(ShownText(u"\u0080\u009f\u00a0"), u"\u0080\u009f\u00a0") << "C1 controls are kept";
}

}  // namespace
