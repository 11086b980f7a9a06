// The world sound layer in a running game: who answers an order, and the
// music of places as the avatar walks in and out of a zone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdEntityZone.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "res/ResUnitID.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"
#include "content/GdTestUnitModels.h"
#include "support/SndTestCapture.h"
#include "support/SndTestSfxRecorder.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisMain.h"
#include "vis/sound/VisSound.h"
#include "gd/world/GdWorld.h"
#include "vis/sound/VisSoundAtmospherePlugin.h"
#include "vis/sound/VisSoundLocationPlugin.h"
#include "vis/sound/VisSoundWorldPlugin.h"

namespace {

// Runs a sound layer against a test game and records the effects it plays as text lines in sfx.
// Music goes through the rig's sound system instead, so the music tests ask its manager what is
// playing. Tests move the listener or units by hand and call the plug-ins' Update themselves.
class VisSoundGameTest : public testing::Test {
 protected:
  VisSoundGameTest() {
    // Written before any sound layer is created, because the acknowledgement table is already
    // filled once creation returns. Units 12 and 15 share both sets: one with three attack
    // answers, and one whose single answer is yes.wav.
    world.Folder().WriteFile("base/sound/acknowledgement.xml", R"(<acknowledgements version="0">
        <gotoWarSet category="2" id="12,15">
          <t type="attackSafeVictory"><f>safe.wav</f></t><t type="attackOptimistic"><f>opt.wav</f></t>
          <t type="attackRealistic"><f>real.wav</f></t></gotoWarSet>
        <acknowledgementSet category="2" id="12,15"><t type="x"><f>yes.wav</f></t></acknowledgementSet>
      </acknowledgements>)");
    world.CreateVisMain();
    Game().MakeCurrent();
    SVisSoundContext context;
    context.sound = &rig.Sound();
    context.game = &Game();
    context.scene = world.Vis().GetScene();
    sound = CreateVisSound(context);
    sound->SetSfx(&sfx);
  }
  ~VisSoundGameTest() override {
    // The visual world is taken down while the rig and the recorder still exist. The configuration
    // is dropped too, so that an option changed by one test does not reach the next.
    world.DestroyVisMain();
    CConfig::Destroy();
  }
  CGdMain& Game() { return *world.Game().GetSession().GetGdMain(); }
  // Spawns a modelled test figure and then gives it the wanted unit id, so units with different
  // ids share one model. With strength 1 each, the strength of a group equals its head count.
  CGdFigure* Unit(uint32_t unitId, float x, float z) {
    CGdFigure* figure = GdTestSpellFigure(gdtest::kUnitModelled, 0, {x, z});
    figure->SetUnit(unitId, CResUnitID::kKindRTS);
    // Strength level x health / 100: 1 each, and no enemy at the target.
    figure->SetLevel(1);
    figure->GetAspectHealth()->SetCurrent(100.0f);
    return figure;
  }

  CTestSoundRig rig;  // outlives the visual world
  CTestSfxRecorder sfx;
  CTestVisWorld world;
  CVisSound* sound = nullptr;
};

}  // namespace

TEST_F(VisSoundGameTest, TheLargestArmyUnitOfTheSelectionAnswersAndSinglesAnswerPlainly) {
  std::vector<uint32_t> mixed;
  for (int i = 0; i < 3; ++i) mixed.push_back(Unit(15, 10.0f + i, 10.0f)->GetId());
  for (int i = 0; i < 2; ++i) mixed.push_back(Unit(12, 10.0f + i, 11.0f)->GetId());
  const std::vector<uint32_t> pair = {Unit(15, 10, 12)->GetId(), Unit(12, 11, 12)->GetId()};
  // Three of unit 15 weigh 3 against 2 for unit 12. The pair ties at 1 to 1, so the smaller id,
  // 12, decides. The centre of the pair is (10.5, 12), and the last target lies 4.9 m from it
  // along x. A null prefix means that no line may be recorded.
  const struct {
    const char* name;
    std::vector<uint32_t> selection;
    CGeoVector3 target;
    const char* prefix;
  } cases[] = {
      {"three of 15 and two of 12: unit 15 answers", mixed, {40, 0, 40}, "2d uiui "},
      {"one of each: the smaller id, plainly", pair, {40, 0, 40}, "2d uiui yes.wav"},
      {"4.9 m from the centre: silent", pair, {10.5f + 4.9f, 0, 12}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sfx.lines.clear();
    sound->PlayOrderAcknowledgement(c.selection, c.target, 1);
    if (!c.prefix) {
      EXPECT_TRUE(sfx.lines.empty());
      continue;
    }
    ASSERT_EQ(sfx.lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The first case leaves open which file is played.
    EXPECT_EQ(sfx.lines[0].rfind(c.prefix, 0), 0u) << sfx.lines[0];
  }
  // With acknowledgements switched off nothing answers for the whole game.
  CConfig::Instance()->SetInt("VisSound", "OptionAckEnable", 0);
  // The option is changed before this second layer is created. The same pair and target were
  // answered with yes.wav above, so the silence here comes from the option.
  SVisSoundContext context;
  context.sound = &rig.Sound();
  context.game = &Game();
  CVisSound* quiet = CreateVisSound(context);
  quiet->SetSfx(&sfx);
  // Both layers write to the same recorder, so the earlier lines must go first.
  sfx.lines.clear();
  quiet->PlayOrderAcknowledgement(pair, {40, 0, 40}, 1);
  EXPECT_TRUE(sfx.lines.empty());
}

// Uses no fixture, because the fixture's constructor already creates a visual main, and here the
// game mode has to be set before that happens.
TEST(VisSoundGameModeTest, TheVisualMainTakesTheSecondAddOnsVoicesOnlyInSinglePlayerGames) {
  CTestVisWorld world;
  // One answer in each file, told apart by the unit id.
  world.Folder().WriteFile("base/sound/acknowledgement.xml", R"(<acknowledgements version="0">
      <acknowledgementSet category="2" id="12"><t type="x"><f>base.wav</f></t></acknowledgementSet>
    </acknowledgements>)");
  world.Folder().WriteFile("addon2/sound/acknowledgement.xml", R"(<acknowledgements version="0">
      <acknowledgementSet category="2" id="99"><t type="x"><f>addon.wav</f></t></acknowledgementSet>
    </acknowledgements>)");
  CGdMain& game = *world.Game().GetSession().GetGdMain();
  const struct {
    uint32_t mode;
    uint32_t unitId;
  } cases[] = {{kGdGameModeSingle, 99}, {kGdGameModeCoop, 12}, {kGdGameModeVersus, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    game.GetGameSettings().SetGameMode(c.mode);
    world.CreateVisMain();
    const auto& table = GetVisSound()->GetAcknowledgements().GetTable();
    // One entry, although both files exist, shows that the add-on's table replaces the base one
    // instead of being merged with it. It also guards the use of begin() below.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first.unitId, c.unitId);
    // Taken down after each case so that the next game mode is met by a newly created sound layer.
    world.DestroyVisMain();
  }
}

TEST_F(VisSoundGameTest, LocationMusicStopsOnlyOnceTheAvatarIsSevenMetresOutsideTheZone) {
  WriteTestTone(world.Folder() / "open.mp3", 500, 3000);
  WriteTestTone(world.Folder() / "loop.mp3", 600, 3000);
  auto* zone = GdTestSpawn<CGdEntityMusicZone>(CGeoVector3{50, 0, 50}, SGdZoneSphere{20.0f}, "open.mp3", "loop.mp3");
  // With no chance of the second set, the zone's choice of music is not left to luck.
  zone->SetSecondSetChance(0.0f);
  CSndMusicManager& music = rig.Sound().GetMusicManager();
  CVisSoundLocationPlugin& location = *sound->GetLocationPlugin();
  // No opening track: the world plug-in reports the opening done at once.
  sound->GetWorldPlugin()->Update();
  ASSERT_TRUE(sound->IsOpeningMusicDone());
  // 10 m from the centre of a zone of radius 20, so well inside.
  location.SetTestPoint({60, 0, 50});
  location.Update();
  EXPECT_EQ(location.GetCurrentZone(), zone);
  EXPECT_TRUE(music.IsOpeningMusicPlaying());
  // The opening piece plays first, and the zone's location music starts only at the Update after
  // it has ended. Stopping it here saves waiting for its end.
  music.StopOpeningMusic(0);
  location.Update();
  ASSERT_TRUE(music.IsLocationMusicPlaying());
  // The zone's edge is at x = 70 and the music holds for 7 m more, up to 77: 76.9 still plays and
  // 77.1 stops. The order matters, because each step continues from the state the one before left.
  const struct {
    float x;
    bool playing;
  } steps[] = {{76.9f, true}, {50 + 26.9f, true}, {50 + 27.1f, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.x);
    location.SetTestPoint({s.x, 0, 50});
    location.Update();
    EXPECT_EQ(music.IsLocationMusicPlaying(), s.playing);
  }
  EXPECT_EQ(location.GetCurrentZone(), nullptr);
}

TEST_F(VisSoundGameTest, TheAtmosphereTakesTheMapsSetsByTheHourAndTheNearestZonesOtherwise) {
  Game().GetWorld()->SetAtmosphereNames({"day.xml", "", "night.xml", ""});
  CVisSoundAtmospherePlugin& atmosphere = *sound->GetAtmospherePlugin();
  atmosphere.SetPoints({5, 0, 5}, {});
  const CGdEntityAtmoZone* found = nullptr;
  // Starts at a value the call should not return, so that the 0 below must have been written by
  // it.
  uint32_t hits = 9;
  // The day set covers 7.0 to 21.0 with both ends included, as the four hours around these limits
  // show.
  EXPECT_EQ(atmosphere.ChooseSetFile(6.5f, &found, &hits), "night.xml");
  EXPECT_EQ(hits, 0u);
  EXPECT_EQ(atmosphere.ChooseSetFile(7.0f, &found, &hits), "day.xml");
  EXPECT_EQ(atmosphere.ChooseSetFile(21.0f, &found, &hits), "day.xml");
  EXPECT_EQ(atmosphere.ChooseSetFile(21.5f, &found, &hits), "night.xml");
  // Two zones hit: the nearer is the found one; a zone's hour window picks its set.
  auto* nearer = GdTestSpawn<CGdEntityAtmoZone>(CGeoVector3{15.4f, 0, 5}, SGdZoneSphere{40.0f}, "near.xml");
  nearer->SetAtmoTypes("near.xml", "near_night.xml");
  nearer->SetHourWindow(6.0f, 20.0f);
  // The listener at (5, 0, 5) is 30.9 m from this zone and 10.4 m from the other, within the
  // radius of 40 of both.
  auto* farther = GdTestSpawn<CGdEntityAtmoZone>(CGeoVector3{5, 0, 35.9f}, SGdZoneSphere{40.0f}, "far.xml");
  farther->SetAtmoTypes("far.xml", "far.xml");
  // Noon lies within the nearer zone's window of 6 to 20, so near_night.xml is ruled out. With two
  // zones hit, either zone's set is accepted, while the zone reported must be the nearer.
  const std::string chosen = atmosphere.ChooseSetFile(12.0f, &found, &hits);
  EXPECT_EQ(hits, 2u);
  EXPECT_EQ(found, nearer);
  EXPECT_TRUE(chosen == "near.xml" || chosen == "far.xml") << chosen;
  // Now 39 m away on both axes, about 55 m in all, so only the nearer zone is hit. The hour 22 is
  // outside its window and selects its second set.
  farther->SetPosition({44, 0, 44});
  EXPECT_EQ(atmosphere.ChooseSetFile(22.0f, &found, &hits), "near_night.xml");
  // The status line counts the zones hit.
  atmosphere.Update();
  EXPECT_EQ(atmosphere.GetStatusText(), "atmoZones hit: 1");
}

// The local player's avatar killed in the game brings the game-over music.
TEST_F(VisSoundGameTest, TheLocalAvatarsDeathInTheGameBringsTheGameOverMusic) {
  std::filesystem::create_directories(world.Folder().Path() + "/addon2/sound/addon2");
  WriteTestTone(world.Folder() / "addon2/sound/addon2/Lose_(Game_Over).mp3", 400, 3000);
  auto* local = dynamic_cast<CGdPlayerBase*>(world.Game().GetSession().GetCmdSender()->GetLocalPlayer());
  ASSERT_NE(local, nullptr);
  // The layer of a game with its local player, as the visual main makes it.
  SVisSoundContext context;
  context.sound = &rig.Sound();
  context.game = &Game();
  context.scene = world.Vis().GetScene();
  context.localPlayer = local;
  // Takes the place of the fixture's layer, whose context named no local player.
  sound = CreateVisSound(context);
  sound->SetSfx(&sfx);
  // The figure carries the local player's id and team, and is then given the avatar task and
  // registered with the player, so that its death counts as that of the local avatar.
  CGdFigure* avatar = GdTestSpellFigure(gdtest::kUnitModelled, local->GetId(), {20.0f, 20.0f}, local->GetTeam());
  avatar->SetTask(CGdFigure::kTaskAvatar);
  local->SetAvatarFigure(avatar->GetId());
  CSndMusicManager& music = rig.Sound().GetMusicManager();
  EXPECT_FALSE(music.IsDeathMusicPlaying());
  SGdDamageList damage;
  damage.damage = {{kGdDamageWeapon, 10000.0f}};
  avatar->TakeDamage(0, kGdAttackKindMelee, damage);
  // The music is not expected at the blow itself but within 50 updates of 0.1 s, about 5 s on the
  // test clock. The clock moves only by hand, so it is advanced before each update.
  for (int step = 0; step < 50 && !music.IsDeathMusicPlaying(); ++step) {
    world.Clock().time += 0.1f;
    world.Vis().Update();
  }
  EXPECT_TRUE(music.IsDeathMusicPlaying());
}
