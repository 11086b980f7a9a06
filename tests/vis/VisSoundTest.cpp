// The world sound layer: made and deleted with the visual main, the listener
// halfway between the eye and the focus, the hearing range, weighted picks,
// the weapon, acknowledgement and character sound files, the fight music
// rules and the debug page.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/Config.h"
#include "base/FastRandom.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "content/TempFolder.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwRenderScene.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndVolumeControl.h"
#include "support/SndTestCapture.h"
#include "support/SndTestSfxRecorder.h"
#include "support/VisTestHeights.h"
#include "support/VisTestWorld.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundNode.h"
#include "vis/sound/VisSoundWeighted.h"
#include "vis/sound/VisSoundWorldPlugin.h"

namespace {

// A layer over a started loopback sound system whose effects are recorded.
struct SVisSoundKit {
  // The layer takes its sound system from the rig through the context. SetSfx then puts the
  // recorder in place of the real effect player, so a played effect becomes a text line in
  // sfx.lines that a test can compare.
  SVisSoundKit() {
    SVisSoundContext context;
    context.sound = &rig.Sound();
    sound = CreateVisSound(context);
    sound->SetSfx(&sfx);
  }
  // This body runs before the members are destroyed, so the layer goes while the rig, the recorder
  // and the folder it uses still exist.
  ~SVisSoundKit() {
    DestroyVisSound();
    CConfig::Destroy();
  }
  CTestSoundRig rig;
  CTestSfxRecorder sfx;
  CTestTempFolder folder;
  // Not owned through this pointer: DestroyVisSound in the destructor ends the layer.
  CVisSound* sound = nullptr;
};

}  // namespace

TEST(VisSound, TheVisualMainOwnsTheLayerAndItIsSilentWithoutASoundSystem) {
  CTestVisWorld world;
  EXPECT_EQ(GetVisSound(), nullptr);
  CVisMain& vis = world.CreateVisMain();
  CVisSound* sound = GetVisSound();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetSoundMain(), nullptr);
  EXPECT_EQ(sound->GetWorldPlugin(), nullptr);
  EXPECT_TRUE(sound->IsOpeningMusicDone());
  EXPECT_EQ(sound->GetDebugPageText(), "");
  // With no sound system the cut scene end and a save and load round trip have nothing to act on.
  // No value is checked; the calls only have to return normally.
  vis.OnCutSceneEnd();
  CBaseMemoryStreamOutput out;
  vis.SaveState(out, 2);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  vis.LoadState(in);
  // Without a running sound system the listener stays where it was.
  CVisIsoCameraController camera(nullptr, "game_widget_isocamera", CGeoVector3(20, 0, 20), VisTestHeightField());
  camera.Update();
  vis.PrepareFrame(&camera);
  // The camera was made with x 20, so an x still at 0 shows that PrepareFrame did not move the
  // listener.
  EXPECT_EQ(sound->GetListenerPoint().x, 0.0f);
  world.DestroyVisMain();
  EXPECT_EQ(GetVisSound(), nullptr);
  CConfig::Destroy();
}

TEST(VisSound, TheListenerStandsHalfwayToTheFocusAndHearsStrictlyWithinEightyMetres) {
  SVisSoundKit kit;
  const float rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The midpoint is taken on each axis: x (10 + 10) / 2 = 10, y (40 + 0) / 2 = 20, z (10 + 40) / 2
  // = 25.
  kit.sound->UpdateListener(CGeoVector3(10, 40, 10), CGeoVector3(10, 0, 40), rows);
  EXPECT_EQ(kit.sound->GetListenerPoint(), CGeoVector3(10, 20, 25));
  // The same point must also reach the sound system's own listener, not just the layer's copy.
  const float* placed = kit.rig.Sound().GetListener()->GetPosition();
  EXPECT_EQ(placed[1], 20.0f);
  EXPECT_EQ(placed[2], 25.0f);
  // Eye and focus together: the eye.
  kit.sound->UpdateListener(CGeoVector3(3, 4, 5), CGeoVector3(3, 4, 5), rows);
  EXPECT_EQ(kit.sound->GetListenerPoint(), CGeoVector3(3, 4, 5));
  // The limit itself is outside the range: 79.99 along x is heard, exactly 80 along z is not.
  EXPECT_TRUE(kit.sound->IsInHearingRange(3 + 79.99f, 4, 5));
  EXPECT_FALSE(kit.sound->IsInHearingRange(3, 4, 5 + 80.0f));
}

TEST(VisSound, AWeightedPickTakesTheFirstEntryWhoseWeightReachesTheDraw) {
  const TVisWeightedFiles files = {{30, "a.wav"}, {30, "b.wav"}};
  // Weights add up along the list, and an entry is taken when the running sum is at least the
  // draw. With 30 and 30 the sums are 30 and 60: draws 0 to 30 give a.wav, 31 to 60 give b.wav,
  // and 61 or more lie past the total and give null.
  const struct {
    uint32_t draw;
    const char* file;
  } cases[] = {{0, "a.wav"}, {30, "a.wav"}, {31, "b.wav"}, {45, "b.wav"}, {60, "b.wav"}, {61, nullptr}, {70, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw);
    const SVisWeightedFile* picked = VisPickWeightedFileAt(files, c.draw);
    if (!c.file) {
      EXPECT_EQ(picked, nullptr);
    } else {
      // A failed ASSERT leaves the test at once, so the next line never reads through a null pick.
      ASSERT_NE(picked, nullptr);
      EXPECT_EQ(picked->file, c.file);
    }
  }
  CFastRandom random(7);
  EXPECT_EQ(VisPickWeightedFile({}, random), nullptr);
}

TEST(VisSound, TheWeaponFileKeepsTheFirstListOfAKeyAndHitsPlayPositioned) {
  SVisSoundKit kit;
  kit.folder.WriteFile("weapons.xml", R"(<root><weaponSoundSet volume="2" min="3" max="50">
      <kWeaponMaterialTypeSpearAxe action="hit"><f>axe1.wav</f><f weight="0"></f></kWeaponMaterialTypeSpearAxe>
      <kWeaponMaterialTypeSpearAxe action="hit"><f>axe2.wav</f></kWeaponMaterialTypeSpearAxe>
      <kWeaponMaterialTypeSpearAxe><f>block.wav</f></kWeaponMaterialTypeSpearAxe>
      <kWeaponMaterialTypeHand action="swing"><f>hand.wav</f></kWeaponMaterialTypeHand>
      <kWeaponMaterialTypeSpearJaw action="hit"><f weight="0"/></kWeaponMaterialTypeSpearJaw>
      <kWeaponMaterialTypeBogus action="hit"><f>bogus.wav</f></kWeaponMaterialTypeBogus>
    </weaponSoundSet></root>)");
  kit.sound->LoadWeaponSoundSets(kit.folder / "weapons.xml");
  EXPECT_EQ(kit.sound->GetWeaponVolume(), 2.0f);
  EXPECT_EQ(kit.sound->GetWeaponMin(), 3.0f);
  EXPECT_EQ(kit.sound->GetWeaponMax(), 50.0f);
  // Type and action are the numbers the loader made of the element name and the "action" text.
  // "hit" becomes 0; "swing" and a missing action both become 1, which is where block.wav lands.
  // An unknown element name is kept under type 18, and a list whose only entry has no text is not
  // stored, so 17 finds null.
  const struct {
    uint32_t type, action;
    const char* first;
  } cases[] = {{14, 0, "axe1.wav"}, {14, 1, "block.wav"}, {9, 1, "hand.wav"}, {9, 0, nullptr},
               {17, 0, nullptr},    {18, 0, "bogus.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.action);
    const TVisWeightedFiles* files = kit.sound->FindWeaponSounds(c.type, c.action);
    if (!c.first) {
      EXPECT_EQ(files, nullptr);
    } else {
      ASSERT_NE(files, nullptr);
      ASSERT_EQ(files->size(), 1u);  // the text-less entry is skipped
      EXPECT_EQ(files->front().file, c.first);
    }
  }
  kit.sound->PlayWeaponSound(CGeoVector3(1, 2, 3), 14, 0);
  kit.sound->PlayWeaponSound(CGeoVector3(1, 2, 3), 9, 0);  // no list: silent
  // The list for 14 and 0 holds one file, so the random pick cannot change this line. After the
  // point come the set's max 50 and min 3, in that order, and its volume 2 further on.
  EXPECT_EQ(kit.sfx.lines, (std::vector<std::string>{"3d weap axe1.wav at 1 2 3 50 3 1 2 1 2"}));
}

TEST(VisSound, AcknowledgementSetsStoreTheirListsUnderEveryIdAndPlayUnderTheInterfaceTag) {
  SVisSoundKit kit;
  kit.folder.WriteFile("ack.xml", R"(<acknowledgements version="0" volume="0.5">
      <gotoWarSet category="2" id="12,15">
        <t type="attackRealistic"><f>real.wav</f></t>
        <t type="attackSafeVictory"><f weight="40">safe1.wav</f><f>safe2.wav</f></t>
        <t type="noSuchType"><f>never.wav</f></t>
      </gotoWarSet>
      <acknowledgementSet category="4" id="1"><t type="anything"><f>yes_madam.wav</f></t></acknowledgementSet>
      <attackedSet id=""><t type="attackedPanic"><f>help.wav</f></t></attackedSet>
      <unknownSet id="3"><t type="x"><f>x.wav</f></t></unknownSet>
    </acknowledgements>)");
  CVisSoundAcknowledgementInformation acks;
  // An id list such as "12,15" stores the whole file list once per id, and an empty id or a
  // missing category counts as 0. Inside gotoWarSet a type name that is not known drops its files,
  // while acknowledgementSet takes any type name as 0. A set element of unknown name is skipped.
  acks.Init(kit.folder / "ack.xml");
  EXPECT_EQ(acks.GetVolume(), 0.5f);
  std::vector<std::string> keys;
  for (const auto& [key, files] : acks.GetTable())
    keys.push_back(std::to_string(key.setKind) + "/" + std::to_string(key.type) + "/" + std::to_string(key.category) +
                   "/" + std::to_string(key.unitId) + " " + files.front().file + " x" + std::to_string(files.size()));
  // The table is sorted by set kind, then type, category and unit id. That is why type 0 comes
  // before type 2, although the file lists attackRealistic first.
  EXPECT_EQ(keys, (std::vector<std::string>{"1/0/2/12 safe1.wav x2", "1/0/2/15 safe1.wav x2", "1/2/2/12 real.wav x1",
                                            "1/2/2/15 real.wav x1", "2/1/0/0 help.wav x1", "3/0/4/1 yes_madam.wav x1"}));
  acks.Play(*kit.sound, SVisAckKey{3, 0, 4, 1});
  // The key must match in full: unit 0 does not fall back to the list stored for unit 1.
  acks.Play(*kit.sound, SVisAckKey{3, 0, 4, 0});  // no such key
  EXPECT_EQ(kit.sfx.lines, (std::vector<std::string>{"2d uiui yes_madam.wav 1"}));
}

TEST(VisSoundDeathTest, AnAcknowledgementFileOfAnotherVersionIsReportedWithItsPath) {
  // In this style the child process runs the test again from its start up to the death statement,
  // so it writes its own files before Init reads one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CTestTempFolder folder;
  folder.WriteFile("ack.xml", R"(<acknowledgements version="1"><attackSet/></acknowledgements>)");
  folder.WriteFile("none.xml", R"(<something version="0"/>)");
  folder.WriteFile("empty.xml", R"(<acknowledgements version="0"/>)");
  CVisSoundAcknowledgementInformation acks;
  // Each file stops at a different check: a wrong version, a wrong root element, and a correct
  // root with no sets in it. The patterns ask for the file name too, so a report without the path
  // fails.
  EXPECT_EXIT(acks.Init(folder / "ack.xml"), testing::ExitedWithCode(255), "\\[108\\].*wrong version file:.*ack.xml");
  EXPECT_EXIT(acks.Init(folder / "none.xml"), testing::ExitedWithCode(255), "\\[99\\].*none.xml is not a valid xml");
  EXPECT_EXIT(acks.Init(folder / "empty.xml"), testing::ExitedWithCode(255), "\\[215\\].*inavalid file format.*empty.xml");
}

TEST(VisSound, CharacterSoundsPlayWhenTheAnimationTimePassesAKeyframeByLessThanHalfASecond) {
  SVisSoundKit kit;
  kit.folder.WriteFile("walk.xml", R"(<characterSoundSet version="2">
      <animation fn="walk.ska" volume="0.5" pitch="1.25" minFalloff="3" maxFalloff="40">
        <keyframe time="0.3"><variant>step_l.wav</variant></keyframe>
        <keyframe time="0.8"><variant>step_r.wav</variant></keyframe>
      </animation>
      <animation fn="loop.ska"><keyframe time="0.05"><variant>tick.wav</variant></keyframe></animation>
    </characterSoundSet>)");
  const CVisCharacterSoundFile* file = kit.sound->ShareCharacterSoundFile(kit.folder / "walk.xml").get();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(kit.sound->ShareCharacterSoundFile(kit.folder / "walk.xml").get(), file);  // cached
  // A keyframe sounds when an update moves past it by less than 0.5. For loop.ska, 0.5 passes 0.05
  // by 0.45 and plays; 0.1 is earlier than 0.5, so the animation has started over and the keyframe
  // plays again; 0.2 finds nothing new. Its line also shows the values used without attributes:
  // falloff 80 and 2, volume 1 and pitch 1.
  const struct {
    const char* animation;
    std::vector<float> times;
    std::vector<std::string> played;
  } cases[] = {
      {"walk.ska", {0.2f, 0.4f}, {"3d anim step_l.wav at 1 2 3 40 3 1 0.5 1.25 2"}},
      {"walk.ska", {0.2f, 0.9f}, {"3d anim step_r.wav at 1 2 3 40 3 1 0.5 1.25 2"}},  // 0.3 passed by 0.6: silent
      {"loop.ska", {0.5f, 0.1f, 0.2f}, {"3d anim tick.wav at 1 2 3 80 2 1 1 1 2", "3d anim tick.wav at 1 2 3 80 2 1 1 1 2"}},
      {"run.ska", {0.1f, 0.5f}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.animation);
    kit.sfx.lines.clear();
    // Each case gets a new set, so the last time and the next keyframe start afresh.
    CVisCharacterSoundSet set(kit.folder / "walk.xml");
    set.SelectAnimation(c.animation);
    for (float t : c.times) set.Update(t, CGeoVector3(1, 2, 3));
    EXPECT_EQ(kit.sfx.lines, c.played);
  }
}

TEST(VisSound, CharacterFilesOfAnotherVersionAreSilentAndKeyframesPast255AreSkipped) {
  SVisSoundKit kit;
  kit.folder.WriteFile("old.xml", R"(<characterSoundSet version="1"><animation fn="a"><keyframe time="0"><variant>x.wav</variant></keyframe></animation></characterSoundSet>)");
  std::string many = R"(<characterSoundSet version="2"><animation fn="a">)";
  for (int i = 0; i < 300; ++i) many += "<keyframe time=\"" + std::to_string(i) + "\"><variant>k.wav</variant></keyframe>";
  kit.folder.WriteFile("many.xml", many + "</animation></characterSoundSet>");
  // A file of another version still yields an object, only without animations, so callers need no
  // null check for it.
  EXPECT_TRUE(kit.sound->ShareCharacterSoundFile(kit.folder / "old.xml")->GetAnimations().empty());
  const CVisCharacterSoundFile* file = kit.sound->ShareCharacterSoundFile(kit.folder / "many.xml").get();
  ASSERT_NE(file->Find("a"), nullptr);
  EXPECT_EQ(file->Find("a")->keyframeTimes.size(), 255u);
  // The walk over them ends: the index never wraps.
  CVisCharacterSoundSet set(kit.folder / "many.xml");
  set.SelectAnimation("a");
  // The kept keyframes have the times 0 to 254. All of them are passed in this one update, the
  // last by 746, so none sounds and the index stops at the count, 255.
  set.Update(1000.0f, CGeoVector3());
  EXPECT_EQ(set.GetNextKeyframe(), 255);
}

TEST(VisSound, FightsBringBattleOrCombatMusicThatACalmReportEndsOnlyAfterFifteenSeconds) {
  SVisSoundKit kit;
  CVisSoundWorldPlugin* world = kit.sound->GetWorldPlugin();
  ASSERT_NE(world, nullptr);
  CSndMusicManager& music = kit.rig.Sound().GetMusicManager();
  // Rows list both counts and then both strengths, but OnBattleAnalysed takes count and strength
  // side by side. Two against two with 11 over 10 is a battle; ten with the weaker 40 against 50
  // is combat. One against two starts nothing, nor does a weaker second side of only two.
  const struct {
    uint32_t counts[2], strengths[2];
    bool playing;
  } cases[] = {{{2, 2}, {10, 11}, true}, {{5, 10}, {50, 40}, true}, {{1, 2}, {5, 9}, false}, {{5, 2}, {50, 40}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counts[0] * 100 + c.counts[1]);
    world->OnBattleAnalysed(c.counts[0], c.strengths[0], c.counts[1], c.strengths[1]);
    EXPECT_EQ(music.IsBattleMusicPlaying(), c.playing);
    // Stopped by hand, or the music of this row would still be playing when the next one is
    // checked.
    music.StopBattleMusic(0);
  }
  // Combat (second side of 3 or more, weaker) and battle draw from their pools.
  world->SetAddOns(false, false);
  // The first argument picks the pool, true for battle and false for combat; the second picks the
  // track in it, so the result is fixed. Add-ons put further tracks within reach, as 9 and 7 show
  // below.
  EXPECT_STREQ(world->PickFightTrack(true, 3), "base/sound/00_music/mb2_battle_evermore.mp3");
  EXPECT_STREQ(world->PickFightTrack(false, 2), "base/sound/00_music/mb2_combat_unending.mp3");
  world->SetAddOns(true, true);
  EXPECT_STREQ(world->PickFightTrack(true, 9), "addon2/sound/addon2/Prepare_For_The_Battle.mp3");
  world->SetAddOns(true, false);
  EXPECT_STREQ(world->PickFightTrack(false, 7), "addon1/sound/00_music/cv_10_combat_the_dark_var.mp3");

  world->OnBattleAnalysed(2, 10, 2, 11);
  ASSERT_TRUE(music.IsBattleMusicPlaying());
  kit.rig.Step(10000);
  world->OnBattleAnalysed(0, 0, 0, 0);
  EXPECT_TRUE(music.IsBattleMusicPlaying());
  // Now 16 seconds have passed since the fight was reported. The calm report at 10 seconds did not
  // restart the wait, or only 6 would count and the music would go on.
  kit.rig.Step(6000);
  world->OnBattleAnalysed(0, 0, 0, 0);
  EXPECT_FALSE(music.IsBattleMusicPlaying());
}

TEST(VisSound, TheDebugPageNamesTheTrackKindAndThePlugInStates) {
  SVisSoundKit kit;
  const std::string text = kit.sound->GetDebugPageText();
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix
  // and leaves the rest of the page open.
  EXPECT_EQ(text.rfind("SOUND DEBUG\ncurrent Track: kSoundCategoryNone\n\n\n", 0), 0u) << text;
  EXPECT_FALSE(kit.sound->GetStatisticsText().empty());
  // The plug-ins join the sound system in the order location, world, atmosphere, effect.
  kit.sound->AddPluginsToSoundSystem();
  const std::vector<CSndPlugin*>& plugins = kit.rig.Sound().GetPlugins();
  // Asserted, because the next line indexes the list.
  ASSERT_EQ(plugins.size(), 4u);
  EXPECT_EQ(plugins[1], kit.sound->GetWorldPlugin());
}

TEST(VisSound, AHitAlongTheCamerasRightRowIsLouderOnTheRightChannel) {
  SVisSoundKit kit;
  // The recorder makes no sound, so the real effect manager goes back in; the test measures the
  // captured output.
  kit.sound->SetSfx(&kit.rig.Sound().GetSfxManager());
  const std::string hit = kit.rig.Tone("hit.wav", 880, 1000);
  kit.folder.WriteFile("weapons.xml", "<weaponSoundSet><kWeaponMaterialTypeHand action=\"hit\"><f>" + hit +
                                          "</f></kWeaponMaterialTypeHand></weaponSoundSet>");
  kit.sound->LoadWeaponSoundSets(kit.folder / "weapons.xml");
  // A camera looking along +z from above, its right row +x: then turned
  // about, so that +x is its left.
  const struct {
    float rows[9];
    bool rightLouder;
  } cases[] = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}, true}, {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rightLouder);
    // Eye and focus lie evenly about the origin, so the listener stands there in both rows. The
    // hit at x 10 is then exactly to one side, and only the camera rows decide which.
    kit.sound->UpdateListener(CGeoVector3(0, 0, -10), CGeoVector3(0, 0, 10), c.rows);
    kit.rig.Step(10, 10);
    kit.sound->PlayWeaponSound(CGeoVector3(10, 0, 0), 9, 0);
    kit.rig.Step(100, 200);
    const double left = kit.rig.Capture().Tone(880, 0), right = kit.rig.Capture().Tone(880, 1);
    // One channel must carry the tone at all before the two are compared.
    EXPECT_GT(std::max(left, right), 0.01);
    // The factor 1.5 asks for a clear difference: equal channels would fail in both rows.
    EXPECT_EQ(right > left * 1.5, c.rightLouder) << left << " " << right;
    EXPECT_EQ(left > right * 1.5, !c.rightLouder) << left << " " << right;
    // Time runs on so that this hit does not sound into the next row's measurement.
    kit.rig.Step(1000, 10);
  }
}

namespace {

// A scene whose fog of war shows every point at one visibility.
class CVisSoundFogScene final : public IDrwRenderScene {
 public:
  bool HasFogOfWar() const override { return true; }
  uint32_t GetFogOfWarVisibility(const CGeoVector3&) const override { return visibility; }
  // Starts as unexplored ground; the test raises it to 200 to lift the fog.
  uint32_t visibility = 0;
};

}  // namespace

TEST(VisSound, SoundNodesFollowTheFogAndTheirLoopCount) {
  SVisSoundKit kit;
  const std::string tone = kit.rig.Tone("fire.wav", 990, 300);
  CVisSoundFogScene fog;
  // Declared after the kit and the fog, the root is destroyed before them; the sound nodes below
  // it are given pointers to both.
  CDrwNode root(nullptr, nullptr);
  IVisDisplaySettings& display = *CVisMain::GetDisplaySettings();
  SVisRenderSettings settings = display.GetRenderSettings();
  // The display settings are not part of the kit, so the old ones are kept here and put back at
  // the end.
  const SVisRenderSettings before = settings;
  settings.flags |= kVisFlagFOWDisplay;
  display.ApplyRenderSettings(settings);
  // Endless, under unexplored fog with the fog display on: silent until the fog lifts.
  auto* endless = new CVisSoundSphere(&fog, &kit.rig.Sound(), &root, tone, SndPackTag("fxfx"), 50.0f, 2.0f, 0);
  const CGeoVector3 listener(5, 0, 0);
  // UpdateSound returns whether the node still exists. After false it has deleted itself and its
  // pointer must not be used again.
  ASSERT_TRUE(endless->UpdateSound(listener));
  EXPECT_FALSE(endless->IsPlaying());
  fog.visibility = 200;
  ASSERT_TRUE(endless->UpdateSound(listener));
  EXPECT_TRUE(endless->IsPlaying());
  // Out of range it stops and stays; back in range it plays again.
  ASSERT_TRUE(endless->UpdateSound(CGeoVector3(100, 0, 0)));
  // Out of range, the loop count decides: 0 means endless, and such a node goes silent but lives
  // on, while one with a count of 1 is removed.
  EXPECT_FALSE(endless->IsPlaying());
  ASSERT_TRUE(endless->UpdateSound(listener));
  EXPECT_TRUE(endless->IsPlaying());
  // Played once: the node deletes itself when the sound has ended.
  auto* once = new CVisSoundSphere(&fog, &kit.rig.Sound(), &root, tone, SndPackTag("fxfx"), 50.0f, 2.0f, 1);
  ASSERT_TRUE(once->UpdateSound(listener));
  EXPECT_TRUE(once->IsPlaying());
  kit.rig.Step(1000);
  EXPECT_FALSE(once->UpdateSound(listener));
  // A finite sound that leaves the listener's range goes at once.
  auto* leaving = new CVisSoundSphere(&fog, &kit.rig.Sound(), &root, tone, SndPackTag("fxfx"), 50.0f, 2.0f, 1);
  ASSERT_TRUE(leaving->UpdateSound(listener));
  EXPECT_FALSE(leaving->UpdateSound(CGeoVector3(100, 0, 0)));
  display.ApplyRenderSettings(before);
}
