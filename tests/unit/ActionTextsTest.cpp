// The texts of the actions on a list's rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "monitors/ActionTexts.h"

namespace {

ListRow Row(std::vector<std::u16string> texts) { return ListRow{std::move(texts), {}, {}}; }

TEST(CopyText, TitlesThenRowsTabSeparatedWithCrLfBetweenLines) {
  const ListRow a = Row({u"C:\\a\u03a9", u"\u0418\u0432\u0430\u043d", u"0", u"Read"});
  const ListRow b = Row({u"C:\\b\U0001F600", u"", u"2", u"Read/Write"});
  EXPECT_EQ(CopyText({u"Path", u"User", u"Locks", u"Mode"}, {&a, &b}),
            u"Path\tUser\tLocks\tMode\r\nC:\\a\u03a9\t\u0418\u0432\u0430\u043d\t0\tRead\r\n"
            u"C:\\b\U0001F600\t\t2\tRead/Write");
  EXPECT_EQ(CopyText({u"Path"}, {}), u"Path");
}

TEST(UncClientName, PutsTwoBackslashesInFrontOnlyWhenMissing) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"HOST", u"\\\\HOST"},
      {u"\\\\HOST", u"\\\\HOST"},
      {u"\\HOST", u"\\\\\\HOST"},
      {u"192.168.0.7", u"\\\\192.168.0.7"},
      {u"", u"\\\\"},
  };
  for (const auto& [client, unc] : cases) EXPECT_EQ(UncClientName(client), unc);
}

TEST(DisconnectQuestion, NamesEveryClientAndUserUpToALimitAndWarnsOfUnsavedData) {
  const ListRow one = Row({u"\u65e5\u672c-PC", u"b\u00f6b"});
  const std::u16string single = DisconnectQuestion({&one});
  EXPECT_NE(single.find(u"\"b\u00f6b\" on \"\u65e5\u672c-PC\""), std::u16string::npos);
  EXPECT_NE(single.find(u"may lose unsaved data"), std::u16string::npos);

  std::vector<ListRow> rows;
  for (int i = 0; i < 25; ++i) {
    char host[8], user[8];
    std::snprintf(host, sizeof host, "H%d", i);
    std::snprintf(user, sizeof user, "u%d", i);
    rows.push_back(Row({std::u16string(host, host + std::strlen(host)),
                        std::u16string(user, user + std::strlen(user))}));
  }
  std::vector<const ListRow*> selected;
  for (const ListRow& row : rows) selected.push_back(&row);
  const std::u16string many = DisconnectQuestion(selected);
  EXPECT_NE(many.find(u"these 25 sessions"), std::u16string::npos);
  EXPECT_NE(many.find(u"\"u19\" on \"H19\""), std::u16string::npos);
  EXPECT_EQ(many.find(u"\"u20\""), std::u16string::npos);
  EXPECT_NE(many.find(u"and 5 more"), std::u16string::npos);
  EXPECT_NE(many.find(u"may lose unsaved data"), std::u16string::npos);
}

TEST(CloseFileQuestion, NamesEveryFileAndUserUpToALimitInOneQuestion) {
  const ListRow one = Row({u"C:\\share\\\u65e5.doc", u"b\u00f6b"});
  const std::u16string single = CloseFileQuestion({&one});
  EXPECT_NE(single.find(u"Close \"C:\\share\\\u65e5.doc\", open by user \"b\u00f6b\"?"),
            std::u16string::npos);
  EXPECT_NE(single.find(u"may be lost"), std::u16string::npos);

  std::vector<ListRow> rows;
  for (int i = 0; i < 23; ++i) {
    char path[16];
    std::snprintf(path, sizeof path, "C:\\f%d", i);
    rows.push_back(Row({std::u16string(path, path + std::strlen(path)), u"ann"}));
  }
  std::vector<const ListRow*> selected;
  for (const ListRow& row : rows) selected.push_back(&row);
  const std::u16string many = CloseFileQuestion(selected);
  EXPECT_NE(many.find(u"these 23 files"), std::u16string::npos);
  EXPECT_NE(many.find(u"\"C:\\f19\", open by user \"ann\""), std::u16string::npos);
  EXPECT_EQ(many.find(u"\"C:\\f20\""), std::u16string::npos);
  EXPECT_NE(many.find(u"and 3 more"), std::u16string::npos);
  EXPECT_NE(many.find(u"may be lost"), std::u16string::npos);
}

}  // namespace
