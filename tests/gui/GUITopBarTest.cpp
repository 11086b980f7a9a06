// The top bar on a running game: goods and counts, the death countdown and
// its tick, the buttons a game mode leaves, the group buttons' states and
// presses, and the party figures it listens to.
#include "gui/GUITopBar.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "GUIRunningGameTest.h"
#include "base/StringConversion.h"
#include "gd/entity/GdFigure.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMiniMapAlerts.h"
#include "gui/GUISelectionManager.h"
#include "log/LogTrigger.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GtGameSettings.h"
#include "gd/GdMain.h"
#include "script/ScriptMain.h"
#include "rpg/RPGData.h"
#include "gui/GUIPortraitManager.h"
#include "res/ResMain.h"
#include "ui/UILabel.h"
#include "support/GdTestCombat.h"
#include "support/UiFakeTextures.h"

namespace {

// The bar belongs to the running game's widget, so the pointer is good only while that widget and
// its controls exist. A test that starts a second game has to fetch it again.
class GUITopBarTest : public CGUIRunningGameTest {
 protected:
  // Starts a game in the given mode and fetches its bar. The check for a fatal failure comes first
  // because the widget may not exist if StartGame gave up.
  void Start(uint32_t mode = 1) {
    StartGame(LogTestGameSetup(mode, false));
    if (HasFatalFailure()) return;
    bar = widget->GetTopBar();
    ASSERT_NE(bar, nullptr);
  }
  // The group buttons' events the game widget handled: their slots.
  std::vector<uint32_t> GroupEvents() const {
    // The slot travels in the event's second value. The recorder keeps collecting, so a test
    // clears its list before the presses it wants to see.
    std::vector<uint32_t> slots;
    for (const auto& h : recorder->handled)
      if (h.code == kGUIEventTopBarNoJump) slots.push_back(h.second);
    return slots;
  }
  CUIWidget& W(const std::string& name) const {
    CUIWidget* w = bar->FindChild(name);
    EXPECT_NE(w, nullptr) << name;
    return *w;
  }
  std::string Text(const std::string& name) const { return WideToUtf8(W(name).GetText()); }
  // A state without a texture reads as an empty name, so a missing texture fails the comparison
  // instead of dereferencing null.
  std::string Texture(CUIWidget& w, int32_t state = 0) const {
    const SUIStateTexture* t = w.GetStateTexture(state);
    return t ? t->imageName : "";
  }
  // Clicks the middle of the widget's absolute rectangle: edges at 100 and 140 give 120.
  void ClickWidget(CUIWidget& w, uint8_t button) {
    const SUIRect& r = w.GetAbsoluteRect();
    Click(button, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The figure is built from the wolf unit for every task; setting the task is what makes it an
  // avatar, a worker or a plain unit here. Another x keeps two figures apart.
  CGdFigure* OwnFigure(uint32_t task, float x = 20.0f) {
    CGdFigure* f = GdTestCreateFighter(human->GetTeam(), x, 20.0f, gdtest::kUnitWolf, human->GetId(), true);
    f->SetTask(task);
    return f;
  }

  CGUITopBar* bar = nullptr;
};

TEST_F(GUITopBarTest, ShowsTheGoodsAndTheWarriorsAgainstTheSmallerLimit) {
  Start();
  // One more than the display holds: the text stops at 99999.
  human->AddGood(1, 100000);
  // The broadcast makes the bar read the player's values again, so each change in this test is
  // followed by one before the text is checked.
  bar->OnBroadcast(nullptr);
  EXPECT_EQ(Text("gui_stone_text"), "99999");
  EXPECT_EQ(Text("gui_steel_text"), "0");
  EXPECT_EQ(Text("gui_worker_text"), std::to_string(human->GetWorkerCount())) << "nothing queued: the count alone";

  // Without headquarters the computed limit is 30: the warrior limit of 10 is the smaller.
  human->AddWarriorLimit(static_cast<int16_t>(10 - human->GetWarriorLimit()));
  // The Add methods take a difference, so the target minus the present value sets an exact count:
  // with 4 warriors, 9 - 4 adds 5. The subtraction is done in int and needs the cast back.
  human->AddWarriorCount(static_cast<int16_t>(9 - human->GetWarriorCount()));
  // The additions build on each other: 9, 10 and 11 warriors against a limit of 10. Below the
  // limit the text is white, at the limit yellow, above it red.
  const struct {
    int16_t add;
    const char* text;
    uint32_t colour;
  } cases[] = {{0, "9 / 10", 0xFFFFFFFF}, {1, "10 / 10", 0xFFFFFF00}, {1, "11 / 10", 0xFFFF0000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    human->AddWarriorCount(c.add);
    bar->OnBroadcast(nullptr);
    EXPECT_EQ(Text("gui_military_text"), c.text);
    EXPECT_EQ(W("gui_military_text").GetFontColor(), c.colour);
  }
  // The tooltip's building capacity is what the buildings provide, not the warrior limit again.
  const uint16_t capacity = human->ComputeProvidedUnitSlots();
  ASSERT_NE(capacity, human->GetWarriorLimit()) << "the fixture must tell the two apart";
  // The 11 is the count the last case left behind and the 10 is the limit set above.
  EXPECT_EQ(WideToUtf8(W("gui_military_text").GetTooltipText()),
            WideToUtf8(CGUITopBar::BuildWarriorTooltip(11, 0, 10, capacity, human->ComputeWarriorLimitCap())));
}

// With display services, whose textures the portraits take.
class GUITopBarPortraitTest : public GUITopBarTest {
 protected:
  // Being a member, it is constructed before SetUp and Start run, so the textures are there when
  // the game's interface is built.
  CUiFakeTextures textures;
};

TEST_F(GUITopBarPortraitTest, AGroupHoldingTheAvatarShowsItsPartyPortrait) {
  Start();
  // OwnFigure would build a wolf, so the avatar is created directly from the avatar unit, with the
  // player's id and team.
  SGdFigureCreateInfo info;
  info.x = info.z = 20.0f;
  info.owner = human->GetId();
  info.team = human->GetTeam();
  info.task = CGdFigure::kTaskAvatar;
  info.unit = &CResMain::Instance()->UnitGetAvatar(gdtest::kUnitAvatar);
  CGdFigure* avatar = CreateGdFigure(info);
  ASSERT_NE(avatar, nullptr);
  CGUISelectionManager& selections = controls->GetSelectionManager();
  selections.AddEntityAndNotify(avatar, kGUISlotActive);
  // Stored into group 1 by its button, as the player does.
  const SGUITopBarGroup& first = *bar->GetGroups().begin();
  ClickWidget(*first.button, SDL_BUTTON_LEFT);
  // The press takes effect while frames run, so the group's slot is read only after them.
  Frames(2);
  ASSERT_EQ(selections.GetSelection(first.slot)->GetCount(), 1u);
  CDspTexture* texture = nullptr;
  float uv[4] = {};
  // The expected cell comes from the portrait manager itself, for party place 0, so the test does
  // not depend on where the portrait lies in its texture.
  ASSERT_TRUE(widget->GetPortraitManager()->GetPartyPortrait(0, texture, uv));
  auto* button = dynamic_cast<CGUIEntityGroupButton*>(first.portraitWidget);
  ASSERT_NE(button, nullptr);
  const SUIStateTexture* shown = button->GetIconLabel()->GetStateTexture(0);
  ASSERT_NE(shown, nullptr) << "the avatar's portrait cell";
  // The arrays compare four edges at once; their order, left, top, right, bottom, has to match
  // that of uv.
  EXPECT_EQ((std::array<float, 4>{shown->textureRect.left, shown->textureRect.top, shown->textureRect.right,
                                  shown->textureRect.bottom}),
            (std::array<float, 4>{uv[0], uv[1], uv[2], uv[3]}));
}

TEST(GUITopBar, CountsDownTheResurrectionAndTicksApartAndNotAtZero) {
  const uint32_t s = 500;
  // The countdown starts at 180 seconds and loses one for every ten steps, so 1800 steps bring it
  // to 0. Past that it stays at 0, where a plain unsigned subtraction would wrap to a huge number.
  EXPECT_EQ(CGUITopBar::DeathCountdown(s, s), 180u);
  EXPECT_EQ(CGUITopBar::DeathCountdown(s, s + 10), 179u);
  EXPECT_EQ(CGUITopBar::DeathCountdown(s, s + 1800), 0u);
  EXPECT_EQ(CGUITopBar::DeathCountdown(s, s + 5000), 0u) << "never wraps past the return";
  // Below 20 seconds the urgent sound is chosen, from 20 on the plain one. More than 1.5 seconds
  // must have passed since the last tick: a gap of exactly 1.5 is silent and 1.6 sounds. At 0
  // there is no sound, however long the gap.
  const struct {
    uint32_t smallest;
    float now, last;
    const char* sound;
  } cases[] = {{19, 2.0f, 0.0f, CGUITopBar::kUrgentTickSound}, {20, 2.0f, 0.0f, CGUITopBar::kTickSound},
               {30, 1.5f, 0.0f, nullptr}, {30, 1.6f, 0.0f, CGUITopBar::kTickSound}, {0, 9.0f, 0.0f, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.smallest);
    const char* sound = CGUITopBar::ChooseTickSound(c.smallest, c.now, c.last);
    // Both sides become strings because comparing the char pointers would compare addresses; null
    // is mapped to an empty string first, since a string cannot be built from null.
    EXPECT_EQ(sound ? std::string(sound) : "", c.sound ? std::string(c.sound) : "");
  }
}

TEST_F(GUITopBarTest, AHeroDeathShowsItsCountdownOnThePortrait) {
  Start();
  human->SetAvatarDeathStep(1);
  bar->OnBroadcast(nullptr);
  // No frame runs between the broadcast and this read, so the expected text is computed from the
  // same step that the bar used.
  const uint32_t now = widget->GetTrigger()->GetStep();
  EXPECT_EQ(Text("gui_avatar_button"), std::to_string(CGUITopBar::DeathCountdown(1, now)));
  EXPECT_EQ(Text("gui_hero_1_button"), "") << "no death, no countdown";
}

TEST_F(GUITopBarTest, AVersusGameHidesTheAvatarAndDisablesTheRolePlayingButtons) {
  // Mode 1 keeps the avatar and the role-playing buttons and mode 3 is the versus game, so each
  // check is seen both ways in one test.
  for (uint32_t mode : {1u, 3u}) {
    SCOPED_TRACE(mode);
    Start(mode);
    const bool versus = mode == 3;
    EXPECT_EQ(W("gui_avatar_button").IsVisible(), !versus);
    for (const char* name : {"gui_inventory_button", "gui_quest_button", "gui_baba_button"}) {
      EXPECT_EQ(W(name).IsEnabled(), !versus) << name;
    }
    EXPECT_EQ(W("gui_world_map_button").IsEnabled(), mode == 1);
    EXPECT_FALSE(W("gui_lvl_up_avatar_back").IsVisible());
    EXPECT_TRUE(W("gui_menu_button").IsEnabled()) << "not a replay";
    // The old widget leaves the desktop before the next round starts another game, and the pointer
    // is cleared so that nothing goes on using it.
    ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
  }
}

TEST_F(GUITopBarTest, AReplayDisablesThePartyFollowGroupMenuAndLogButtons) {
  // The plain game runs first to show that the same buttons are enabled there; without it, buttons
  // that are disabled everywhere would pass as well.
  for (bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "replay" : "game");
    if (replay) {
      ui.Desktop().RemoveChild(widget, 1);
      widget = nullptr;
      StartReplay();
      if (HasFatalFailure()) return;
      // StartReplay does not go through Start, so the bar has to be fetched here; the old pointer
      // belongs to the widget just removed.
      bar = widget->GetTopBar();
      ASSERT_NE(bar, nullptr);
      ASSERT_NE(widget->IsReplay(), 0u);
    } else {
      Start();
      if (HasFatalFailure()) return;
    }
    for (const char* name : {"gui_party_follow_button", "gui_menu_button", "gui_log_button"}) {
      EXPECT_EQ(W(name).IsEnabled(), !replay) << name;
    }
    ASSERT_EQ(bar->GetGroups().size(), 10u);
    for (const SGUITopBarGroup& g : bar->GetGroups()) EXPECT_EQ(g.button->IsEnabled(), !replay) << g.slot;
    EXPECT_TRUE(W("gui_inventory_button").IsEnabled()) << "the dialog buttons stay";
  }
}

TEST_F(GUITopBarTest, GroupButtonsDisbandWithAnEmptySelectionAndStoreItOnALeftPress) {
  Start();
  CGUISelectionManager& selections = controls->GetSelectionManager();
  // The notification makes the group buttons choose their textures for the empty selection.
  selections.NotifySelectionChanged(kGUISlotActive);
  for (const SGUITopBarGroup& g : bar->GetGroups()) {
    EXPECT_EQ(Texture(*g.button), "base/gfx/ui/top_bar/top_button_group_arrow_up_up.tga") << g.slot;
    // State 3 holds the pressed texture, state 0 the normal one.
    EXPECT_EQ(Texture(*g.button, 3), "base/gfx/ui/top_bar/top_button_group_arrow_up_pressed.tga");
  }
  EXPECT_EQ(bar->GetGroups().size(), 10u);
  // The first group's slot is 3, so a slot number is not the button's index.
  EXPECT_EQ(bar->GetGroups().begin()->slot, 3);

  CGdFigure* worker = OwnFigure(CGdFigure::kTaskWorker);
  selections.AddEntityAndNotify(worker, kGUISlotActive);
  const SGUITopBarGroup& first = *bar->GetGroups().begin();
  const SGUITopBarGroup& second = *std::next(bar->GetGroups().begin());
  EXPECT_EQ(Texture(*first.button), "base/gfx/ui/top_bar/top_button_group_up.tga") << "a selection to define";

  // Drops what was recorded so far, so that GroupEvents reports only the presses below.
  recorder->handled.clear();
  // The right press goes to the second button, which keeps the first group's slot untouched for
  // the left press that follows.
  ClickWidget(*second.button, SDL_BUTTON_RIGHT);
  Frames(2);
  EXPECT_EQ(selections.GetSelection(second.slot)->GetCount(), 0u) << "the right button stores nothing";
  EXPECT_TRUE(GroupEvents().empty()) << "nor sends an event";
  ClickWidget(*first.button, SDL_BUTTON_LEFT);
  Frames(2);
  EXPECT_EQ(GroupEvents(), std::vector<uint32_t>{static_cast<uint32_t>(first.slot)}) << "0x1000011 with its slot";
  ASSERT_EQ(selections.GetSelection(first.slot)->GetCount(), 1u);
  EXPECT_TRUE(first.back->IsVisible());
  auto* portrait = dynamic_cast<CGUIEntityGroupButton*>(first.portraitWidget);
  ASSERT_NE(portrait, nullptr) << "the game's own portrait button";
  EXPECT_EQ(portrait->GetEntities(), std::vector<SGdEntityRef>{worker->GetRef()});
  // The stored group now equals the active selection, so the button turns from its "define" look
  // back to the arrow.
  EXPECT_EQ(Texture(*first.button), "base/gfx/ui/top_bar/top_button_group_arrow_up_up.tga")
      << "the group equals the active selection";
  EXPECT_EQ(Texture(*first.back), "base/gfx/ui/top_bar/top_button_group_background_selected.tga");
}

TEST_F(GUITopBarTest, AMountedAvatarsDeathDismountsOnceThenAlertsAndTheBarLeavesItsFiguresWhenItGoes) {
  Start();
  CGdFigure* avatar = OwnFigure(CGdFigure::kTaskAvatar);
  // The avatar is spawned twice over (the spawn notification and the
  // binding both see it): the bar listens once.
  bar->OnAvatarSpawned(human, avatar, 0);
  bar->OnAvatarSpawned(human, avatar, 0);
  const CGdFigureListener* mine = bar;
  // Counts the avatar's listener entries that point to the bar, so a double registration shows as
  // 2 and a leftover one as 1.
  const auto listens = [&] {
    int n = 0;
    for (const auto& e : avatar->GetFigureListeners().GetEntries()) n += e.listener == mine ? 1 : 0;
    return n;
  };
  EXPECT_EQ(listens(), 1);
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  ASSERT_NE(widget->GetMiniMap(), nullptr);
  const CGUIMiniMapAlertBuffer& alerts = widget->GetMiniMap()->GetMiniMapAlertBuffer();
  // The alerts already raised when the dismount goes out: it comes first.
  size_t alertsAtDismount = 0;
  // The observer runs while the command is being sent, which is the only moment to see how many
  // alerts existed then; afterwards the order of dismount and alert could not be told.
  s->GetCmdSender()->SetSendObserver([&](uint32_t id, const CBaseMemoryStreamOutput&) {
    sent.push_back({id, {}});
    if (id == 4069) alertsAtDismount = alerts.GetEntries().size();
  });
  // The value serves as the mount state and as the expected number of dismount commands: none when
  // on foot, exactly one when mounted.
  for (uint32_t mount : {0u, 1u}) {
    SCOPED_TRACE(mount);
    rpg->SetMount(mount);
    sent.clear();
    const size_t before = alerts.GetEntries().size();
    // This calls the death listeners directly, so the same avatar can go through it in both
    // rounds.
    avatar->NotifyFigureDied(0);
    EXPECT_EQ(Count(4069), mount);
    if (mount) {
      EXPECT_EQ(alertsAtDismount, before);
    }
    // Exactly one new alert also shows that the two spawn calls left a single listener; a second
    // one would raise another alert.
    ASSERT_EQ(alerts.GetEntries().size(), before + 1);
    EXPECT_EQ(alerts.GetEntries().back().kind, uint32_t{kGUIMiniMapAlertDead});
    EXPECT_EQ(alerts.GetEntries().back().x, avatar->GetWorldPosition().x);
    EXPECT_EQ(alerts.GetEntries().back().z, avatar->GetWorldPosition().z);
  }

  // The game keeps the figure; the bar goes with the controls.
  widget->ReleaseGameWidgetControls();
  EXPECT_EQ(listens(), 0) << "no figure may call a deleted top bar";
}

// The map's script calls the dragon once "npc_Call" is there and then
// starts a cut-scene once "npc_Other" is there.
class GUITopBarDragonTest : public GUITopBarTest {
 protected:
  // The plugins are registered before the base SetUp, and the map script is written before the
  // test calls Start. In the script the cut-scene's transition leaves the "called" state, so
  // "npc_Other" does nothing until the dragon has been called.
  void SetUp() override {
    scripts.Edit(&ScriptRegisterPlugins);
    GUITopBarTest::SetUp();
    WriteTestMapScript(R"(
local m = ScriptMain:CreateStateMachine("dragon", 0)
local wait = m:AddState("wait")
local called = m:AddState("called")
local scene = m:AddState("scene")
local call = wait:AddTransition("call", called)
call:AddCondition(CScriptConditionTagExists("npc_Call"))
call:AddAction(CScriptActionDragonCall(1))
local begin = called:AddTransition("begin", scene)
begin:AddCondition(CScriptConditionTagExists("npc_Other"))
begin:AddAction(CScriptActionCutSceneBegin(""))
)");
  }
  CTestPluginScope scripts;
};

TEST_F(GUITopBarDragonTest, TheMountButtonWaitsForTheScriptsDragonCallAndACutSceneLeavesTheDragonOnce) {
  Start();
  CGdFigure* avatar = OwnFigure(CGdFigure::kTaskAvatar);
  human->SetAvatarFigure(avatar->GetId());
  CUIWidget& mount = W("gui_baba_button");
  const CGtGameSettings& settings = s->GetGdMain()->GetGameSettings();
  ASSERT_EQ(settings.GetDragonCall(), 0u);
  sent.clear();
  ClickWidget(mount, SDL_BUTTON_LEFT);
  Frames(2);
  EXPECT_EQ(Count(4069), 0u) << "no dragon comes before the script calls it";
  new CGdAspectNPCTag(OwnFigure(CGdFigure::kTaskUnit, 26.0f), "npc_Call");
  // The script runs with the frames, so the loop waits for its effect, for at most 40 frames; the
  // assertion after it fails if the call did not come by then.
  for (int i = 0; i < 40 && settings.GetDragonCall() == 0; ++i) Frame();
  ASSERT_EQ(settings.GetDragonCall(), 1u);
  ClickWidget(mount, SDL_BUTTON_LEFT);
  Frames(2);
  EXPECT_EQ(Count(4069), 1u);

  // Mounted, a cut-scene's begin takes the avatar off in the step; the
  // interface sends no toggle that would mount it again.
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  Frames(4);
  ASSERT_NE(rpg->IsMounted(), 0u) << "the command ran: the avatar rides";
  // Forgets the command that mounted the avatar, so that the final count sees only what is sent
  // from the cut-scene on.
  sent.clear();
  new CGdAspectNPCTag(OwnFigure(CGdFigure::kTaskUnit, 30.0f), "npc_Other");
  for (int i = 0; i < 40 && !widget->IsCutsceneActive(); ++i) Frame();
  ASSERT_TRUE(widget->IsCutsceneActive());
  // Further frames give a late toggle time to be sent and to run, so the two checks below would
  // notice it.
  Frames(4);
  EXPECT_EQ(rpg->IsMounted(), 0u);
  EXPECT_EQ(Count(4069), 0u);
}

}  // namespace
