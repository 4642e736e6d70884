// Flat speed buttons: Tag, clicks, and grouping with one button down at a time.
#include <windows.h>

#include <gtest/gtest.h>

#include "forms.h"

namespace {

class SpeedButtonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application.Initialize(); }
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr, bsSizeable, biSystemMenu);
    form->Show();
  }
  std::unique_ptr<TForm> form;
};

void Click(TSpeedButton& b) { SendMessageA(b.Handle(), BM_CLICK, 0, 0); }

}  // namespace

TEST_F(SpeedButtonTest, AGroupKeepsOneButtonDown) {
  TPanel strip(form.get());
  TSpeedButton a(&strip, L"File type"), b(&strip, L"Exclusive"), c(&strip, L"Including");
  TSpeedButton other(&strip, L"Other group");
  strip.SetBounds(0, 0, 400, 30);
  int x = 0;
  for (TSpeedButton* s : {&a, &b, &c, &other}) {
    s->SetBounds(x, 2, 90, 24);
    x += 92;
  }
  for (TSpeedButton* s : {&a, &b, &c}) s->GroupIndex = 2;
  other.GroupIndex = 3;
  a.SetDown(true);
  other.SetDown(true);
  std::vector<int> tags;
  for (TSpeedButton* s : {&a, &b, &c}) {
    s->Tag = static_cast<int>(tags.size() + 10);
    s->OnClick = [&](TObject* sender) { tags.push_back(dynamic_cast<TControl*>(sender)->Tag); };
    tags.push_back(0);
  }
  tags.clear();
  Click(c);
  EXPECT_TRUE(c.Down());
  EXPECT_FALSE(a.Down());
  EXPECT_FALSE(b.Down());
  EXPECT_TRUE(other.Down()) << "another group is not touched";
  Click(c);
  EXPECT_TRUE(c.Down()) << "a down button stays down when clicked again";
  Click(b);
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(c.Down());
  EXPECT_EQ(tags, (std::vector<int>{12, 12, 11}));
}

TEST_F(SpeedButtonTest, AnUngroupedButtonClicksWithoutStayingDown) {
  TSpeedButton ok(form.get(), L"Ok");
  ok.SetBounds(0, 0, 78, 22);
  int clicks = 0;
  ok.OnClick = [&](TObject*) { ++clicks; };
  Click(ok);
  Click(ok);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(ok.Down());
  ok.SetEnabled(false);
  EXPECT_FALSE(ok.Enabled());
}
