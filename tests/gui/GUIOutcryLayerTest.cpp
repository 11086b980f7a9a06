// The outcry layer and its record: the stored form of every version, the
// queue's order, the display time, cut-scenes and savegames.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "content/GdTestEntities.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIMiniMapAlerts.h"
#include "gui/GUIOutcryEntry.h"
#include "gui/GUIOutcryLayer.h"
#include "gui/GUISpeech.h"
#include "res/ResItemMisc.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "support/RPGRecordWriter.h"
#include "ui/UITimerManager.h"

namespace {

using OutcryBytes = std::vector<uint8_t>;

OutcryBytes OutcryEntryBytes(const SOutcryEntry& entry) {
  CBaseMemoryStreamOutput out;
  entry.Save(out);
  return OutcryBytes(out.GetData(), out.GetData() + out.GetSize());
}

SOutcryEntry OutcryEntryFrom(const OutcryBytes& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  SOutcryEntry entry(in);
  EXPECT_TRUE(in.IsEof());
  return entry;
}

// Bytes of a narrow or wide string as stored.
void OutcryPut(OutcryBytes& b, const std::string& s) {
  for (uint32_t k = 0; k < 4; ++k) b.push_back(uint8_t(s.size() >> (8 * k)));
  b.insert(b.end(), s.begin(), s.end());
}
void OutcryPutWide(OutcryBytes& b, const std::string& ascii) {
  for (uint32_t k = 0; k < 4; ++k) b.push_back(uint8_t(ascii.size() >> (8 * k)));
  for (char c : ascii) b.insert(b.end(), {uint8_t(c), 0});
}

// Records the layer's calls to the sound system; "voiced" files last 2.34 s.
class COutcrySpeech : public IGUISpeech {
 public:
  bool GetLength(const std::string& path, float& seconds) override {
    if (path.find("voiced") == std::string::npos) return false;
    seconds = 2.34f;
    return true;
  }
  void PlayStream(const std::string& path) override { calls.push_back("play " + path); }
  void StopStream() override { calls.push_back("stop"); }
  void FadeMusic(float target, float rate) override {
    calls.push_back("fade " + std::to_string(target) + " " + std::to_string(rate));
  }
  void PlayCutsceneMusic(const std::string&) override {}
  void StopCutsceneMusic() override {}
  std::vector<std::string> calls;
};

// Quest 5 ("Wolves") announces its start and its end and rewards the misc
// items 30 ("Pelt", once) and 31 ("Fang", three times); quest 6 announces
// nothing; quest 7 announces its kills.
class COutcryQuestLookup : public CResRecordLookup {
 public:
  COutcryQuestLookup() : m_previous(GetCurrent()) {
    SResQuest& q = m_quests[5];
    q.ID = 5;
    q.NoticeFlags = 0x05;
    q.RewardMiscItems = {{30, 1}, {31, 3}};
    q.SetTexts(u"Wolves", u"", u"");
    m_quests[6].ID = 6;
    m_quests[7].ID = 7;
    m_quests[7].NoticeFlags = 0x02;  // kills
    m_misc[30].SetTexts(u"Pelt", u"");
    m_misc[31].SetTexts(u"Fang", u"");
    SetCurrent(this);
  }
  ~COutcryQuestLookup() override { SetCurrent(m_previous); }
  const CResItemEquipment* FindItemEquipment(uint32_t) const override { return nullptr; }
  const CResItemMisc* FindItemMisc(uint32_t id) const override {
    const auto it = m_misc.find(id);
    return it == m_misc.end() ? nullptr : &it->second;
  }
  const CResItemGenericBase* FindItemGenericBase(uint32_t) const override { return nullptr; }
  const CResItemGenericPrefix* FindItemGenericPrefix(uint32_t) const override { return nullptr; }
  const CResItemGenericSuffix* FindItemGenericSuffix(uint32_t) const override { return nullptr; }
  const SResQuest* FindQuest(uint32_t id) const override {
    const auto it = m_quests.find(id);
    return it == m_quests.end() ? nullptr : &it->second;
  }

 private:
  const CResRecordLookup* m_previous;
  std::map<uint32_t, SResQuest> m_quests;
  std::map<uint32_t, CResItemMisc> m_misc;
};

}  // namespace

TEST(GUIOutcryEntry, SavesVersionSevenWithEveryFieldAndReadsItBack) {
  const SOutcryEntry full(kOutcryQuestKillCount, 0x42, 0x0304, "spk", u"Sp", 1, "tt", "x", 0x00112233, 0x01020304,
                          u"Q", u"R", u"U", 7, 9, u"I", 3, u"S", "m");
  OutcryBytes golden = {7, 8, 0x04, 0x03};
  OutcryPut(golden, "spk");
  OutcryPut(golden, "tt");
  OutcryPut(golden, "x");
  golden.insert(golden.end(), {0x33, 0x22, 0x11, 0x00, 0x04, 0x03, 0x02, 0x01});
  OutcryPutWide(golden, "Q");
  OutcryPutWide(golden, "R");
  OutcryPutWide(golden, "U");
  golden.insert(golden.end(), {7, 0, 9, 0, 0x42});
  OutcryPutWide(golden, "I");
  golden.insert(golden.end(), {3, 0});
  OutcryPutWide(golden, "S");
  OutcryPutWide(golden, "Sp");
  golden.insert(golden.end(), {1, 0, 0, 0});
  OutcryPut(golden, "m");
  EXPECT_EQ(OutcryEntryBytes(full), golden);
  EXPECT_EQ(OutcryEntryFrom(golden), full);

  // A reset record: kind 10, priority 0x80, empty strings as a bare count.
  const OutcryBytes reset = OutcryEntryBytes(SOutcryEntry());
  EXPECT_EQ(reset.size(), 1u + 1 + 2 + 3 * 4 + 8 + 3 * 4 + 4 + 1 + 4 + 2 + 4 + 4 + 4 + 4);
  EXPECT_EQ(reset[1], kOutcryDefault);
  EXPECT_EQ(OutcryEntryFrom(reset), SOutcryEntry());
}

TEST(GUIOutcryEntry, OlderVersionsLackTheirLaterGroups) {
  // Version 0: kind, level, three narrow strings and the colour.
  OutcryBytes v0 = {0, 1, 5, 0};
  OutcryPut(v0, "spk");
  OutcryPut(v0, "tt");
  OutcryPut(v0, "x");
  v0.insert(v0.end(), {0x33, 0x22, 0x11, 0x00});
  SOutcryEntry expected;
  expected.Kind = kOutcrySpeech;
  expected.Level = 5;
  expected.SpeakerTag = "spk";
  expected.TextTag = "tt";
  expected.Text = "x";
  expected.Color = 0x112233;
  EXPECT_EQ(OutcryEntryFrom(v0), expected);
  EXPECT_EQ(OutcryEntryFrom(v0).Priority, 0x80);

  // Version 3: amount, quest group and its own priority; no later field.
  OutcryBytes v3 = v0;
  v3[0] = 3;
  v3.insert(v3.end(), {9, 0, 0, 0});
  OutcryPutWide(v3, "Q");
  OutcryPutWide(v3, "");
  OutcryPutWide(v3, "");
  v3.insert(v3.end(), {1, 0, 3, 0, 0x10});
  expected.Amount = 9;
  expected.QuestName = u"Q";
  expected.KillCount = 1;
  expected.KillTarget = 3;
  expected.Priority = 0x10;
  EXPECT_EQ(OutcryEntryFrom(v3), expected);

  // Cut short: the stream's error.
  v3.pop_back();
  CBaseMemoryStreamInput in(v3.data(), static_cast<uint32_t>(v3.size()), false);
  EXPECT_THROW(SOutcryEntry{in}, CBaseStreamException);
}

// ---- The layer in a running game ------------------------------------------------------

namespace {

class GUIOutcryLayerTest : public CGUIRunningGameTest {
 protected:
  GUIOutcryLayerTest() = default;
  explicit GUIOutcryLayerTest(void (*scripts)(SGdPlugins&)) : CGUIRunningGameTest(scripts) {}
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    WriteGuiOutcryTestLayout(folder);
    WriteMapScript();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    layer = widget->GetOutcryLayer();
    ASSERT_NE(layer, nullptr);
    auto recording = std::make_unique<COutcrySpeech>();
    speech = recording.get();
    widget->SetSpeech(std::move(recording));
  }
  virtual void WriteMapScript() {}
  // The shown outcry's time runs out.
  void Expire() {
    ASSERT_NE(layer->GetDisplayTimer(), 0);
    layer->OnTimer(layer->GetDisplayTimer());
  }
  int32_t DisplaySteps() const {
    for (const auto& t : CUITimerManager::Instance()->GetStepTimers()) {
      if (t.id == layer->GetDisplayTimer()) return t.steps;
    }
    return -1;
  }
  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> kinds;
    for (const SOutcryEntry& e : layer->GetQueue()) kinds.push_back(e.Kind);
    return kinds;
  }
  SOutcryEntry Voiced() const {
    SOutcryEntry e;
    e.Kind = kOutcrySpeech;
    e.SpeakerName = u"Aria";
    e.TextTag = "voiced_line";
    return e;
  }

  CGUIOutcryLayer* layer = nullptr;
  COutcrySpeech* speech = nullptr;
};

}  // namespace

TEST_F(GUIOutcryLayerTest, ASpeechLineShowsFirstThenTheQueueGoesByPriority) {
  layer->AddOutcry("txt_hello", "", "hello", 0xFFFFFF, 0, "");
  layer->OnAvatarLevelUp(4);
  layer->AddSavegameSaved();
  layer->OnExperienceChanged(0);  // nothing
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kOutcrySpeech, kOutcryLvlUpAvatar, kOutcrySavegameSaved}));
  EXPECT_TRUE(layer->IsVisible());
  EXPECT_EQ(DisplaySteps(), 55);  // 5.5 s without speech
  EXPECT_EQ(widget->GetMessageLog()->GetEntries().back().m_text, u"[txt_hello] hello");
  Expire();
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kOutcrySavegameSaved, kOutcryLvlUpAvatar}));
  Expire();
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kOutcryLvlUpAvatar}));
  layer->OnExperienceChanged(12);
  EXPECT_EQ(layer->GetQueue().back().Amount, 12u);
  Expire();
  Expire();
  EXPECT_TRUE(layer->GetQueue().empty());
  EXPECT_FALSE(layer->IsVisible());
}

TEST_F(GUIOutcryLayerTest, AQuestsStartAndEndAnnounceByItsFlagsWithItsRewards) {
  COutcryQuestLookup lookup;
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpgbuild::Quests quests;
  quests.entries = {{5, 2, {}, {}}, {6, 1, {}, {}}};
  CBaseMemoryStreamOutput out;
  rpgbuild::Write(out, quests);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  rpg->GetQuests().Load(in);

  layer->OnQuestChanged(6, 0, 1);  // no flags: nothing
  layer->OnQuestChanged(5, 0, 1);
  layer->OnQuestChanged(5, 1, 2);
  layer->OnQuestChanged(5, 2, 3);  // no record for other changes
  ASSERT_EQ(Kinds(), (std::vector<int32_t>{kOutcryQuestNew, kOutcryQuestSolved, kOutcryQuestReward,
                                           kOutcryQuestReward}));
  EXPECT_EQ(layer->GetQueue()[0].QuestName, u"Wolves");
  EXPECT_EQ(layer->GetQueue()[2].RewardName, u"Pelt");
  EXPECT_EQ(layer->GetQueue()[3].RewardName, u"Fang (3)");
  // Without the kill flag a kill makes no record.
  layer->OnKillCountChanged(5, CResUnitID(1, CResUnitID::kKindNPC), SRPGKillCounter{3, 1});
  EXPECT_EQ(layer->GetQueue().size(), 4u);
}

namespace {

// The game with the script runtime; its map script counts a kill of unit 1
// of the avatar kind for "pl_Human" once "npc_Other" is there.
class GUIOutcryKillScriptTest : public GUIOutcryLayerTest {
 protected:
  GUIOutcryKillScriptTest() : GUIOutcryLayerTest(&ScriptRegisterPlugins) {}
  void WriteMapScript() override {
    WriteTestMapScript(R"(
local m = ScriptMain:CreateStateMachine("kills", 0)
local wait = m:AddState("wait")
local done = m:AddState("done")
local kill = wait:AddTransition("kill", done)
kill:AddCondition(CScriptConditionTagExists("npc_Other"))
kill:AddAction(CScriptActionPlayerKillCountInc("pl_Human", 1, 4))
)");
  }
};

}  // namespace

TEST_F(GUIOutcryKillScriptTest, AKillCountedByTheScriptNamesItsOwnUnitWhenAnotherCounterStandsEqual) {
  COutcryQuestLookup lookup;
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpg->GetAvatar().SetName(u"Arin");
  // Quest 7 counts five of an unnamed creature (one killed) and five of
  // "Arin" (none yet): the kill of "Arin" brings both counters to 1/5.
  const CResUnitID creature(1, CResUnitID::kKindNPC);
  const CResUnitID avatar(1, CResUnitID::kKindAvatar);
  rpgbuild::Quests quests;
  quests.entries = {
      {7, 1, {}, {{creature.GetID(), creature.GetKind(), 5, 1}, {avatar.GetID(), avatar.GetKind(), 5, 0}}}};
  CBaseMemoryStreamOutput out;
  rpgbuild::Write(out, quests);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  rpg->GetQuests().Load(in);

  new CGdAspectNPCTag(GdTestSpawn<CTestFigure>(CGeoVector3(30.0f, 0.0f, 30.0f)), "npc_Other");
  for (int i = 0; i < 60 && layer->GetQueue().empty(); ++i) Frame();
  ASSERT_EQ(Kinds(), (std::vector<int32_t>{kOutcryQuestKillCount}));
  EXPECT_EQ(layer->GetQueue()[0].UnitName, u"Arin");
  EXPECT_EQ(layer->GetQueue()[0].KillCount, 1u);
  EXPECT_EQ(layer->GetQueue()[0].KillTarget, 5u);
}

TEST_F(GUIOutcryLayerTest, TheScriptsOffsetWrapsThePriority) {
  const struct {
    uint8_t offset, priority;
  } cases[] = {{0, 0x80}, {0xFF, 0x7F}, {0x80, 0x00}, {0x01, 0x81}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.offset));
    layer->Clear();
    layer->AddOutcry("t", "", "", 0, c.offset, "");
    EXPECT_EQ(layer->GetQueue().back().Priority, c.priority);
  }
}

TEST_F(GUIOutcryLayerTest, SpeechSetsTheTimeDimsTheMusicAndItsEndRestoresIt) {
  layer->AddEntry(Voiced());
  EXPECT_EQ(DisplaySteps(), 28);  // trunc((2.34 + 0.5) x 10)
  ASSERT_EQ(speech->calls.size(), 2u);
  EXPECT_EQ(speech->calls[0], "fade 0.600000 1.500000");
  EXPECT_EQ(speech->calls[1].rfind("play ./mod/sound/speech/voiced_line.mp3", 0), 0u) << speech->calls[1];
  speech->calls.clear();
  Expire();
  EXPECT_EQ(speech->calls, (std::vector<std::string>{"fade 1.000000 1.500000"}));

  // In a conversation the speech waits; its end there leaves the music to
  // the bar.
  layer->OnAvatarLevelUp(2);
  layer->AddEntry(Voiced());
  speech->calls.clear();
  layer->SetCutsceneMode(true);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kOutcrySpeech}));  // the level-up dropped
  EXPECT_FALSE(layer->IsVisible());
  Expire();
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kOutcrySpeech}));
  EXPECT_EQ(speech->calls, (std::vector<std::string>{"stop"}));
  layer->SetCutsceneMode(false);
  Expire();  // shown again, with its speech
  EXPECT_TRUE(layer->IsVisible());
  EXPECT_EQ(speech->calls.back().rfind("play ", 0), 0u);
  Expire();
  EXPECT_TRUE(layer->GetQueue().empty());
  EXPECT_EQ(speech->calls.back(), "fade 1.000000 1.500000");

  // A line on screen when a conversation begins shows again after it: the
  // log holds it once, before the conversation's lines.
  CGUIMessageLog* log = widget->GetMessageLog();
  layer->AddEntry(Voiced());
  const size_t logged = log->GetEntries().size();
  layer->SetCutsceneMode(true);
  log->AddMessage(0, u"Aria: a line of the conversation");
  layer->SetCutsceneMode(false);
  Expire();
  EXPECT_TRUE(layer->IsVisible());
  EXPECT_EQ(log->GetEntries().size(), logged + 1);
}

TEST_F(GUIOutcryLayerTest, ASavedQueueComesBackWithoutItsSavedNoticeAndShowsAfterLoading) {
  layer->AddSavegameSaved();
  layer->AddOutcry("t", "", "line", 0, 0, "");
  CBaseMemoryStreamOutput out;
  layer->Save(out);
  EXPECT_EQ(out.GetData()[0], 0);

  layer->Clear();
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  layer->Load(in);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kOutcrySpeech}));
  EXPECT_FALSE(layer->IsVisible());
  // The line waited behind the notice, never shown: the log gets it now.
  CGUIMessageLog* log = widget->GetMessageLog();
  log->AddMessage(3, u"chat after it");
  layer->ShowFirstEntry();
  EXPECT_TRUE(layer->IsVisible());
  EXPECT_NE(log->GetEntries().back().m_text.find(u"line"), std::u16string::npos);
  // A line saved while on screen came back with the saved log: shown again,
  // it is not logged twice.
  CBaseMemoryStreamOutput shown;
  layer->Save(shown);
  layer->Clear();
  CBaseMemoryStreamInput again(shown.GetData(), shown.GetSize(), false);
  layer->Load(again);
  log->AddMessage(3, u"chat after it");
  layer->ShowFirstEntry();
  EXPECT_TRUE(layer->IsVisible());
  EXPECT_EQ(log->GetEntries().back().m_text, u"chat after it");

  // A count past the bytes left: the stream's error, the queue as it was.
  const uint8_t bad[] = {0, 9, 0, 0, 0, 7, 1};
  CBaseMemoryStreamInput short_(bad, sizeof(bad), false);
  EXPECT_THROW(layer->Load(short_), CBaseStreamException);
  EXPECT_EQ(layer->GetQueue().size(), 1u);
}

TEST_F(GUIOutcryLayerTest, AfterACampaignGameOverOnlyTheClosingTextStays) {
  layer->OnAvatarLevelUp(2);
  layer->Clear();
  layer->SetNoTimeout(true);
  layer->AddGameOverText("GameOverText");
  layer->SetLocked(true);
  // The game's end shows the closing text once more: the log keeps one line.
  const size_t logged = widget->GetMessageLog()->GetEntries().size();
  layer->ShowFirstEntry();
  EXPECT_EQ(widget->GetMessageLog()->GetEntries().size(), logged);
  EXPECT_EQ(layer->GetDisplayTimer(), 0);
  layer->OnAvatarLevelUp(3);
  layer->AddOutcry("t", "", "", 0, 0, "");
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kOutcryGameOver}));
}
