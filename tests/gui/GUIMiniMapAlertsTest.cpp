// The alert history behind the go-to-alert button, the markers' pulse and
// fade, and the outcry texts.
#include "gui/GUIMiniMapAlerts.h"

#include <gtest/gtest.h>

#include "base/StringConversion.h"

namespace {

// A fresh alert with its full lifetime; the tests tell entries apart by x alone.
SGUIMiniMapAlertEntry Entry(float x) { return {CGUIMiniMapAlertBuffer::kLifetime, x, 0.0f, 1}; }

TEST(GUIMiniMapAlertBuffer, KeepsTheTenNewestAndForgetsACursorOnADroppedEntry) {
  CGUIMiniMapAlertBuffer buffer;
  for (int i = 0; i < 10; ++i) buffer.Add(Entry(float(i)));
  // The cursor on the oldest entry, which the eleventh alert drops.
  ASSERT_TRUE(buffer.SelectNewest());
  while (buffer.GetCursor() > 0) ASSERT_TRUE(buffer.SelectOlder());
  // The buffer held x 0 to 9 with the cursor at index 0. The eleventh entry pushes out x 0, and
  // the cursor falls to -1, which means no selection.
  buffer.Add(Entry(10.0f));
  ASSERT_EQ(buffer.GetEntries().size(), 10u);
  EXPECT_EQ(buffer.GetEntries().front().x, 1.0f);
  EXPECT_EQ(buffer.GetEntries().back().x, 10.0f);
  EXPECT_EQ(buffer.GetCursor(), -1);
  EXPECT_EQ(buffer.GetSelected(), nullptr);

  // A cursor that stays keeps its index: it names the next newer entry.
  ASSERT_TRUE(buffer.SelectNewest());
  ASSERT_TRUE(buffer.SelectOlder());  // index 8, x 9
  // Before this the entries are x 1 to 10 and index 8 is x 9. Dropping x 1 shifts them all down by
  // one, so the same index now names x 10.
  buffer.Add(Entry(11.0f));
  ASSERT_NE(buffer.GetSelected(), nullptr);
  EXPECT_EQ(buffer.GetSelected()->x, 10.0f);
}

// Without a cursor, SelectOlder() starts from the newest entry and goes one back, so it needs at
// least two entries to succeed.
TEST(GUIMiniMapAlertBuffer, OlderFromNoCursorWalksBackThenResets) {
  CGUIMiniMapAlertBuffer buffer;
  EXPECT_FALSE(buffer.SelectNewest());
  EXPECT_FALSE(buffer.SelectOlder());
  buffer.Add(Entry(1.0f));
  EXPECT_FALSE(buffer.SelectOlder()) << "one entry has nothing older";
  buffer.Add(Entry(2.0f));
  // With two entries the first call selects index 0. The second finds nothing older, returns false
  // and clears the cursor, so the third starts over and succeeds again.
  const bool expected[] = {true, false, true};
  for (bool e : expected) {
    EXPECT_EQ(buffer.SelectOlder(), e);
    if (e) {
      EXPECT_EQ(buffer.GetSelected()->x, 1.0f);
    } else {
      EXPECT_EQ(buffer.GetCursor(), -1);
    }
  }
  // Ageing drops what ran out and keeps the order.
  buffer.Add({0.5f, 3.0f, 0.0f, 2});
  // The entry with 0.5 left runs out although it was added last: ageing goes by remaining time,
  // not by position.
  buffer.Age(1.0f);
  ASSERT_EQ(buffer.GetEntries().size(), 2u);
  EXPECT_EQ(buffer.GetEntries()[0].remaining, CGUIMiniMapAlertBuffer::kLifetime - 1.0f);
  EXPECT_EQ(buffer.GetEntries()[1].x, 2.0f);
}

TEST(GUIMiniMapAlertMarker, PulsesOrFadesOverItsLifeByKind) {
  // A default marker: opaque at half its second, gone at its end.
  auto marker = CreateMiniMapAlertMarker(kGUIMiniMapAlertScript);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetHalfSize(), 50);  // 100 pixels square whatever the screen
  EXPECT_EQ(marker->GetColour() >> 24, 0xFFu) << "its alpha is set by its first update";
  int updates = 0;
  uint32_t alphaAtHalf = 0;
  while (!marker->Update(0.125f)) {
    // The alpha follows the time left before the step: four steps of 0.125 use up half of the
    // second, so the fifth sees 0.5.
    if (++updates == 5) alphaAtHalf = marker->GetColour() >> 24;  // remaining 0.5 before this step
    ASSERT_LT(updates, 20);
  }
  EXPECT_EQ(alphaAtHalf, 255u);
  // Steps of 0.125 add up to one second without rounding. The eighth still returns false, and only
  // the ninth, which starts with nothing left, reports the end.
  EXPECT_EQ(updates, 8);

  const struct {
    uint32_t kind;
    uint32_t colour;
    uint8_t half;
    float duration;
    CGUIMiniMapAlertMarker::EIcon icon;
  } kinds[] = {{2, 0x00FF0000, 50, 1.0f, CGUIMiniMapAlertMarker::EIcon::Alert},
               {3, 0x00FF0000, 10, -1.0f, CGUIMiniMapAlertMarker::EIcon::Alert},
               {4, 0x00BE91E6, 15, 5.0f, CGUIMiniMapAlertMarker::EIcon::Script},
               {5, 0x0000E600, 6, 3.0f, CGUIMiniMapAlertMarker::EIcon::Selected},
               {6, 0x00BE91E6, 15, 5.0f, CGUIMiniMapAlertMarker::EIcon::Dead}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    auto m = CreateMiniMapAlertMarker(k.kind);
    ASSERT_NE(m, nullptr);
    // The alpha byte is masked out because it belongs to the pulse or fade; the table fixes only
    // the colour below it.
    EXPECT_EQ(m->GetColour() & 0x00FFFFFFu, k.colour);
    EXPECT_EQ(m->GetHalfSize(), k.half);
    EXPECT_EQ(m->GetDuration(), k.duration);
    EXPECT_EQ(m->GetIcon(), k.icon);
    // Of the five kinds in the table only kind 2 has a sound.
    EXPECT_EQ(m->GetSound().empty(), k.kind != 2);
  }
  // A fading death marker starts opaque; a quest marker never ends.
  auto dead = CreateMiniMapAlertMarker(kGUIMiniMapAlertDead);
  dead->Update(0.1f);
  EXPECT_EQ(dead->GetColour() >> 24, 255u);
  auto quest = CreateMiniMapAlertMarker(kGUIMiniMapAlertQuest);
  // 25 seconds in all, five times the longest finite duration in the table. The update must return
  // false throughout.
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(quest->Update(0.25f));
  // Kinds outside the known range give no marker, so callers have to expect null.
  EXPECT_EQ(CreateMiniMapAlertMarker(0), nullptr);
  EXPECT_EQ(CreateMiniMapAlertMarker(7), nullptr);
}

TEST(GUIOutcryTexts, ChooseTheirParagraphByCountAndFallBackToTheTagForSpeech) {
  const std::string one = WideToUtf8(BuildOutcryItemText(u"Sword", 1));
  const std::string three = WideToUtf8(BuildOutcryItemText(u"Sword", 3));
  // rfind() with position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(one.rfind("<body bgcolor=\"#888888\"><p style=\"text-align:center><span style=\"color:#ffffffff\">", 0), 0u);
  // Only the end of the text is compared, so the wording before the colon stays open. The count in
  // brackets appears for three pieces but not for one.
  EXPECT_NE(one.find(": Sword</span></p></body>"), std::string::npos) << one;
  EXPECT_NE(three.find(": Sword (3)</span></p></body>"), std::string::npos) << three;
  // A tag without a text of its own is put in brackets before the fallback words.
  EXPECT_EQ(WideToUtf8(GetOutcrySpeechWords("NoSuchTag", "Hello there")), "[NoSuchTag] Hello there");
  // The speaker's name has a fixed colour, while the given colour applies to the spoken words
  // alone.
  EXPECT_EQ(WideToUtf8(BuildOutcrySpeechText(u"Rat", 0xFF102030, u"Hi")),
            "<body bgcolor=\"#888888\"><p style=\"text-align:center><span style=\"color:#ffffba00\">Rat: </span><span "
            "style=\"color:#ff102030\">Hi</span></p></body>");
  // An empty speaker drops the whole name span together with its colon.
  EXPECT_EQ(WideToUtf8(BuildOutcrySpeechText(u"", 0xFF0A0B0C, u"Hi")),
            "<body bgcolor=\"#888888\"><p style=\"text-align:center><span style=\"color:ff0a0b0c\">Hi</span></p></body>");
}

}  // namespace
