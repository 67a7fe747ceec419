// The texts of the actions on a list's rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "monitors/ActionTexts.h"

namespace {

ListRow Row(std::vector<std::string> texts) { return ListRow{std::move(texts), {}, {}}; }

TEST(CopyText, TitlesThenRowsTabSeparatedWithCrLfBetweenLines) {
  const ListRow a = Row({"C:\\a", "ann", "0", "Read"});
  const ListRow b = Row({"C:\\b", "", "2", "Read/Write"});
  EXPECT_EQ(CopyText({"Path", "User", "Locks", "Mode"}, {&a, &b}),
            "Path\tUser\tLocks\tMode\r\nC:\\a\tann\t0\tRead\r\nC:\\b\t\t2\tRead/Write");
  EXPECT_EQ(CopyText({"Path"}, {}), "Path");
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
  const ListRow one = Row({"HOST", "bob"});
  const std::string single = DisconnectQuestion({&one});
  EXPECT_NE(single.find("\"bob\" on \"HOST\""), std::string::npos) << single;
  EXPECT_NE(single.find("may lose unsaved data"), std::string::npos) << single;

  std::vector<ListRow> rows;
  for (int i = 0; i < 25; ++i) {
    char host[8], user[8];
    std::snprintf(host, sizeof host, "H%d", i);
    std::snprintf(user, sizeof user, "u%d", i);
    rows.push_back(Row({host, user}));
  }
  std::vector<const ListRow*> selected;
  for (const ListRow& row : rows) selected.push_back(&row);
  const std::string many = DisconnectQuestion(selected);
  EXPECT_NE(many.find("these 25 sessions"), std::string::npos) << many;
  EXPECT_NE(many.find("\"u19\" on \"H19\""), std::string::npos) << many;
  EXPECT_EQ(many.find("\"u20\""), std::string::npos) << many;
  EXPECT_NE(many.find("and 5 more"), std::string::npos) << many;
  EXPECT_NE(many.find("may lose unsaved data"), std::string::npos) << many;
}

}  // namespace
