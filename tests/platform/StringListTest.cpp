#include <gtest/gtest.h>

#include "platform/StringList.h"
#include "tests/support/TestEnv.h"

using platform::TStringList;

TEST(StringList, TextSplitsAtEveryLineBreak) {
  const struct { const char* text; std::vector<std::string> lines; } cases[] = {
      {"", {}}, {"a", {"a"}}, {"a\r\n", {"a"}}, {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\n", {"a", "b", "c"}}, {"\r\n\r\n", {"", ""}}, {"a\r\n\r\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetText(c.text);
    EXPECT_EQ(l.Lines(), c.lines) << c.text;
  }
  TStringList l;
  l.SetText("x\ny");
  EXPECT_EQ(l.Text(), "x\r\ny\r\n");
}

TEST(StringList, FilesAreWindows1251WithCrLf) {
  testsupport::TestEnv env;
  TStringList l;
  l.Add("Ошибка");
  l.Add("ok");
  ASSERT_EQ(l.SaveToFile(env.path("l.txt")), 0);
  EXPECT_EQ(env.read("l.txt"), "\xCE\xF8\xE8\xE1\xEA\xE0\r\nok\r\n");
  TStringList back;
  ASSERT_EQ(back.LoadFromFile(env.path("l.txt")), 0);
  EXPECT_EQ(back.Lines(), l.Lines());
  EXPECT_EQ(back.LoadFromFile(env.path("none")), ENOENT);
}
