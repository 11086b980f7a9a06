// Animation sets: the ".ams" reader, link and key look-ups, weighted picks
// and the manager's set cache.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/BaseTimer.h"
#include "base/FastRandom.h"
#include "content/DspTestSkeletons.h"
#include "content/TempFolder.h"
#include "support/VisTestAnimationSets.h"
#include "vis/base/VisAnimationSet.h"
#include "vis/base/VisCache.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"

namespace {

// Parses the writer's text into a set without any manager. A failed read is only recorded and the
// set is still returned, because the ASSERT macros can't be used in a function that returns a
// value.
CVisAnimationSet SetOf(const CTestAmsWriter& writer) {
  CVisAnimationSet set;
  EXPECT_TRUE(set.ReadText(writer.Build()));
  return set;
}

// The bytes of a clip file in which only the length is chosen; the rest keeps the defaults of
// STestSkClip.
std::string ClipFile(float length) {
  STestSkClip clip;
  clip.length = length;
  return TestWriteSkClip(clip);
}

}  // namespace

TEST(VisAnimationSet, GroupAttributesMakeTheKey) {
  struct SCase {
    TestAmsAttributes attributes;
    SVisAnimationKey key;
  };
  // A key lists job, weapon or spell, attitude and the spell flag. A weapon is stored one higher
  // than written ("2" gives 3), a spell as written with the flag set, and a group with neither
  // gets 6. The attitude keeps its low eight bits (258 - 256 = 2), text without leading digits
  // gives 0, and a job too large for a signed 32-bit number stops at the maximum.
  const std::vector<SCase> cases = {
      {{{"weapon", "2"}}, {0, 3, 0, 0}},
      {{{"spell", "2"}}, {0, 2, 0, 1}},
      {{}, {0, 6, 0, 0}},
      {{{"job", "12"}, {"weapon", "4"}, {"attitude", "258"}}, {12, 5, 2, 0}},
      // "weapon" wins over "spell"; numbers read up to their first non-digit.
      {{{"weapon", "1"}, {"spell", "9"}}, {0, 2, 0, 0}},
      {{{"job", "7x"}, {"attitude", "none"}}, {7, 6, 0, 0}},
      {{{"job", "99999999999"}}, {2147483647, 6, 0, 0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key.job << " " << c.key.weaponOrSpell);
    CVisAnimationSet set = SetOf(CTestAmsWriter().Animation(c.attributes, {{"a.ska", ""}}));
    ASSERT_EQ(set.GetAnimations().size(), 1u);
    EXPECT_EQ(set.GetAnimations().begin()->first, c.key);
  }
}

TEST(VisAnimationSet, VariantsKeepTheirWeightInEightBitsAndTheGroupsDistance) {
  // Both job 1 groups make the same key, so their variants join one list in file order: entries 0
  // to 5 come from the first group and entry 6 from the second. The second group names no
  // distance, so its variant carries -1 rather than the first group's 2.5.
  CVisAnimationSet set = SetOf(CTestAmsWriter()
                                   .Animation({{"job", "1"}, {"distance", "2.5"}},
                                              {{"a", "300"}, {"b", "256"}, {"c", "12.9"}, {"d", ""}, {"e", "x"}, {"f", "-1"}})
                                   .Animation({{"job", "1"}}, {{"g", "7"}})
                                   .Animation({{"job", "2"}}, {}));
  const VisAnimationVariants& walk = set.GetAnimations().at({1, 6, 0, 0});
  // Weights wrap at 256: 300 gives 44, 256 gives 0 and -1 gives 255. "12.9" is read up to the
  // point as 12, while an empty or non-numeric weight takes the default of 100.
  const std::vector<uint8_t> weights = {44, 0, 12, 100, 100, 255, 7};
  ASSERT_EQ(walk.size(), weights.size());
  for (size_t i = 0; i < weights.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(walk[i].weight, weights[i]);
    EXPECT_EQ(walk[i].variant.distance, i < 6 ? 2.5f : -1.0f);
  }
  EXPECT_EQ(walk[0].variant.name, "a");
  EXPECT_EQ(walk[6].variant.name, "g");
  // A group without variants still gives one, without a clip.
  const VisAnimationVariants& empty = set.GetAnimations().at({2, 6, 0, 0});
  // The entry keeps the list from being empty and has the default weight, so a pick can return a
  // variant whose name is empty.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].weight, 100);
  EXPECT_EQ(empty[0].variant.name, "");
}

TEST(VisAnimationSet, FacialClipsAndEmotesAreReadOnlyFromTheFirstGroupOn) {
  CVisAnimationSet set = SetOf(CTestAmsWriter()
                                   .Facial("mouthAnimation", "early_mouth")
                                   .Emote("wave", "early_wave")
                                   .Animation({}, {{"idle", ""}})
                                   .Facial("eyebrowAnimation", "brow1")
                                   .Facial("eyebrowAnimation", "brow2")
                                   .Facial("eyeblinkAnimation", "blink")
                                   .Emote("nod", "nod1")
                                   .Emote("nod", "nod2"));
  EXPECT_EQ(set.GetMouthName(), "");
  // Repeats are treated differently: a later facial clip replaces the earlier one, but a later
  // emote of the same name is ignored, so "nod" stays "nod1".
  EXPECT_EQ(set.GetEyebrowName(), "brow2");
  EXPECT_EQ(set.GetEyeblinkName(), "blink");
  EXPECT_EQ(set.GetEmote("wave"), "");
  EXPECT_EQ(set.GetEmote("nod"), "nod1");
  EXPECT_EQ(set.GetMouthAnimation(), nullptr);

  // With no animation group in the text at all, reading never reaches the point where facial clips
  // and emotes count, so both are dropped.
  CVisAnimationSet none = SetOf(CTestAmsWriter().Facial("mouthAnimation", "m").Emote("a", "b"));
  EXPECT_EQ(none.GetMouthName(), "");
  EXPECT_TRUE(none.GetEmotes().empty());
}

TEST(VisAnimationSet, LinksKeepTheFirstEntryAndMapLocatorKinds) {
  // Three links survive: Head, HealthBar and AttachedBody. The second Head is a duplicate, "head"
  // fails the case-sensitive name match, and Chest stands in a second attachment block.
  CVisAnimationSet set = SetOf(CTestAmsWriter()
                                   .Link("Head", "head_bone", 1, 2, 3)
                                   .Link("Head", "other", 9, 9, 9)
                                   .Link("HealthBar", "bar_bone", 0, 2.5f, 0)
                                   .Link("head", "wrong_case")
                                   .Link("AttachedBody", "rider", 0.5f, 0, 0)
                                   .Raw("<attachment><link name=\"Chest\"><link bone=\"late\"/></link></attachment>"));
  EXPECT_EQ(set.GetLinks().size(), 3u);
  EXPECT_EQ(set.GetLinkBone(4, false), "head_bone");
  // The flag says what the number means: false takes it as a link, true as a locator kind to be
  // mapped first. Link 4 and kind 9 therefore reach the same Head entry. GetLinkOffset has no flag
  // and takes a kind.
  EXPECT_EQ(set.GetLinkBone(9, true), "head_bone");
  EXPECT_EQ(set.GetLinkOffset(9), CGeoVector3(1, 2, 3));
  // Kind 11 maps to link 0, for which this look-up gives a zero offset although the HealthBar
  // entry holds (0, 2.5, 0).
  EXPECT_EQ(set.GetLinkOffset(11), CGeoVector3());
  EXPECT_EQ(set.GetLinkOffset(55), CGeoVector3(0.5f, 0, 0));
  EXPECT_EQ(set.GetLinkBone(55, true), "rider");
  // Link 0 only through the overlay operations.
  EXPECT_EQ(set.GetLinkBone(0, false), "");
  EXPECT_EQ(set.GetOverlayBone(), "bar_bone");
  EXPECT_EQ(set.GetOverlayOffset(), CGeoVector3(0, 2.5f, 0));
  // A later attachment block is not read.
  EXPECT_EQ(set.GetLinkBone(19, false), "");

  // The two numberings don't run in parallel: kind 9 gives link 4 but kind 10 gives link 3. Kinds
  // 11 and 56 both give 0.
  const struct {
    uint32_t kind;
    uint8_t link;
  } kinds[] = {{7, 1}, {8, 2}, {9, 4}, {10, 3}, {11, 0}, {14, 6}, {15, 5}, {36, 19}, {40, 23}, {55, 29}, {56, 0}};
  for (const auto& k : kinds) EXPECT_EQ(CVisAnimationSet::LinkOfLocatorKind(k.kind), k.link) << k.kind;
  EXPECT_EQ(CVisAnimationSet::LinkOfName("SpellHitFeet"), 28);
  // Names must match exactly, so a trailing space is enough to miss. The result for an unknown
  // name is -1, since 0 is itself a link.
  EXPECT_EQ(CVisAnimationSet::LinkOfName("SpellHitFeet "), -1);

  // The entry is made from the name alone, whatever the element is called. Without a child that
  // gives a bone, it stays in the map with an empty bone and a zero offset.
  CVisAnimationSet bare = SetOf(CTestAmsWriter().Raw("<attachment><x name=\"Pelvis\"/></attachment>"));
  EXPECT_EQ(bare.GetLinks().at(7).bone, "");
  EXPECT_EQ(bare.GetLinks().at(7).offset, CGeoVector3());
}

TEST(VisAnimationSet, KeysRelaxTowardsTheFallbackOneStepALookup) {
  // The key asked for is (3, 12, 2, spell); each set holds one of the keys
  // on the way down.
  const std::vector<std::pair<TestAmsAttributes, SVisAnimationKey>> held = {
      {{{"job", "3"}, {"spell", "12"}, {"attitude", "2"}}, {3, 12, 2, 1}},
      {{{"job", "3"}, {"weapon", "11"}}, {3, 12, 0, 0}},
      {{{"job", "3"}}, {3, 6, 0, 0}},
      {{}, {0, 6, 0, 0}},
  };
  for (const auto& [attributes, key] : held) {
    SCOPED_TRACE(testing::Message() << key.job << " " << key.weaponOrSpell << " " << int(key.attitude));
    CVisAnimationSet set = SetOf(CTestAmsWriter().Animation(attributes, {{"clip", ""}}));
    // The last two arguments are the fallback's job and weapon, 0 and 6, which is the key of a
    // group without attributes.
    EXPECT_EQ(set.FindWithFallback({3, 12, 2, 1}, 0, 6), key);
    VisAnimationVariants* variants = set.GetVariants(3, 12, 2, 1);
    ASSERT_NE(variants, nullptr);
    // Comparing addresses shows that the caller gets the set's own list, not a copy.
    EXPECT_EQ(variants, &set.GetAnimations().at(key));
  }
  // Job 5 is on none of the steps from job 3 down to the fallback job 0, so the search ends with
  // null, and a pick has no list to draw from.
  CVisAnimationSet other = SetOf(CTestAmsWriter().Animation({{"job", "5"}}, {{"clip", ""}}));
  EXPECT_EQ(other.GetVariants(3, 12, 2, 1), nullptr);
  EXPECT_EQ(other.PickVariant({}, 3, 12, 2, 1, 0, 6), nullptr);
}

TEST(VisAnimationSet, WeightedPicksTakeTheFirstVariantWhoseWeightIsAboveWhatIsLeft) {
  VisAnimationVariants three(3);
  three[0].weight = 50;
  three[1].weight = 30;
  three[2].weight = 20;
  // Each weight that isn't above r is subtracted before the next is tried. For r = 79, 79 - 50 =
  // 29 is below 30, so index 1 is picked; for r = 80 the remainder 30 isn't below 30, and after
  // subtracting it 0 is below 20, so index 2 is. At 100 nothing is left to match and the result is
  // null.
  const std::vector<std::pair<uint32_t, int>> cases = {{0, 0}, {49, 0}, {50, 1}, {79, 1}, {80, 2}, {99, 2}, {100, -1}};
  for (const auto& [r, index] : cases) {
    SVisAnimationVariantEntry* picked = CVisAnimationSet::PickFrom(three, r);
    EXPECT_EQ(picked, index < 0 ? nullptr : &three[static_cast<size_t>(index)]) << "r " << r;
  }
  // A weight of 0 is never drawn, not even at r = 0.
  VisAnimationVariants zeroFirst(2);
  zeroFirst[0].weight = 0;
  zeroFirst[1].weight = 100;
  EXPECT_EQ(CVisAnimationSet::PickFrom(zeroFirst, 0), &zeroFirst[1]);
  // Weights aren't scaled to their sum, so a list totalling less than 100 leaves some draws
  // without a variant.
  VisAnimationVariants half(1);
  half[0].weight = 50;
  EXPECT_EQ(CVisAnimationSet::PickFrom(half, 49), &half[0]);
  EXPECT_EQ(CVisAnimationSet::PickFrom(half, 50), nullptr);

  // The set draws r as the generator's value modulo 100.
  CVisAnimationSet set = SetOf(CTestAmsWriter().Animation({}, {{"a", "50"}, {"b", "50"}}));
  uint32_t next = 0;
  CVisManager* services = CVisManager::CreateInstance();
  // The hook captures next by reference, so each assignment below sets the following draw: 149 %
  // 100 = 49 falls within the first weight of 50, while 150 % 100 = 50 goes to the second variant.
  // The manager is destroyed while next is still alive.
  services->GetHooks().animationDraw = [&next] { return next; };
  const SVisRoomContext rooms{services, nullptr};
  next = 149;
  EXPECT_EQ(set.PickVariant(rooms, 0, 6, 0, 0, 0, 6)->name, "a");
  next = 150;
  EXPECT_EQ(set.PickVariant(rooms, 0, 6, 0, 0, 0, 6)->name, "b");
  CVisManager::DestroyInstance();
}

// Without a visual world (a menu's preview) the draws come from the
// manager's own generator: each manager starts the same sequence, whatever
// an earlier one drew; without services nothing is drawn.
TEST(VisAnimationSet, DrawsWithoutAWorldTakeTheManagersGeneratorFromItsSeed) {
  EXPECT_EQ(VisAnimationDraw(SVisRoomContext{}), 0u);
  std::vector<uint32_t> first;
  for (int manager = 0; manager < 2; ++manager) {
    SCOPED_TRACE(manager);
    CVisManager* services = CVisManager::CreateInstance();
    const SVisRoomContext rooms{services, nullptr};
    std::vector<uint32_t> draws;
    // A separate generator with seed 1 predicts the manager's draws, each being the raw value
    // shifted right by 17 bits.
    CFastRandom expected(1);
    for (int i = 0; i < 3; ++i) {
      draws.push_back(VisAnimationDraw(rooms));
      EXPECT_EQ(draws.back(), expected.NextRaw() >> 17);
    }
    // The first manager's draws become the reference. The comparison below therefore only says
    // something on the second pass, after the first manager has been destroyed and a new one
    // created.
    if (manager == 0) first = draws;
    EXPECT_EQ(draws, first);
    CVisManager::DestroyInstance();
  }
}

TEST(VisAnimationSet, TheManagerSharesOneSetPerFileAndDeletesItAtTheLastRelease) {
  CTestTempFolder tmp;
  // Makes the relative file names below resolve inside the temporary folder. It is declared after
  // the folder, so it is destroyed before it.
  CTestWorkingFolder cwd(tmp.Path());
  tmp.WriteFile("walk.ska", ClipFile(1.5f));
  tmp.WriteFile("unit.ams", CTestAmsWriter().Animation({{"job", "1"}}, {{"walk.ska", ""}}).Build());
  tmp.WriteFile("broken.ams", "<animationSet><animation>");
  CVisManager* manager = CVisManager::CreateInstance();

  CVisAnimationSet* set = manager->GetAnimationSet("unit.ams");
  ASSERT_NE(set, nullptr);
  // A second request returns the same pointer and raises the count to 2, so every successful
  // GetAnimationSet needs its own ReleaseAnimationSet.
  EXPECT_EQ(manager->GetAnimationSet("unit.ams"), set);
  EXPECT_EQ(manager->GetAnimationSetCache().GetCount("unit.ams"), 2);
  // The variants' clips were loaded with the set, through the clip cache.
  const CSkAnimation* walk = set->GetAnimations().at({1, 6, 0, 0})[0].variant.animation;
  ASSERT_NE(walk, nullptr);
  // The same address from a direct request shows that the set refers to the cached clip and holds
  // no copy of its own.
  EXPECT_EQ(manager->GetAnimation("walk.ska"), walk);

  manager->ReleaseAnimationSet(set);
  EXPECT_EQ(manager->GetAnimationSetCache().GetCount("unit.ams"), 1);
  CVisAnimationSet stranger;
  // A set that isn't in the cache is ignored: this one is a local variable, which the manager must
  // not delete, and the real set's entry is unaffected.
  manager->ReleaseAnimationSet(&stranger);
  manager->ReleaseAnimationSet(set);
  // A count of -1 means the file has no entry. The set was deleted with its last reference, so the
  // pointer must not be used from here on.
  EXPECT_EQ(manager->GetAnimationSetCache().GetCount("unit.ams"), -1);

  // Files that cannot be read or parsed give no set and leave no entry.
  EXPECT_EQ(manager->GetAnimationSet("missing.ams"), nullptr);
  EXPECT_EQ(manager->GetAnimationSet("broken.ams"), nullptr);
  EXPECT_EQ(manager->GetAnimationSetCache().GetSize(), 0u);
  EXPECT_EQ(manager->GetAnimation("missing.ska"), nullptr);
  CVisManager::DestroyInstance();
  CBaseTimer::Destroy();
}

// The fuzz target's seeds are the writer's files: each committed seed must
// equal what the writer makes now and read into a set with groups. With
// A multi-byte character's lead byte at the very end: the parser steps over
// the character's width, past the text's terminating zero. What lies there
// must be zeros of the reader's own, never the string's storage beyond its
// end (here a quote and a tag end that would close the document).
TEST(VisAnimationSet, TextCutInsideAMultiByteCharacterEndsAtItsEnd) {
  const std::string cut = "\xEF\xBB\xBF<set a=\"\xF0";
  // The "?" stands where resize puts the terminating zero, and the five characters after it can
  // remain in the string's storage. The assertion below confirms they did, since without them the
  // test couldn't tell whether the parser read past the end.
  std::string text = cut + "?xx\"/>";
  text.resize(cut.size());
  ASSERT_EQ(std::string(text.c_str() + cut.size() + 1, 5), "xx\"/>");
  CVisAnimationSet set;
  EXPECT_FALSE(set.ReadText(text));
  EXPECT_TRUE(set.GetAnimations().empty());
}

// MB2_FUZZ_SEEDS set to a folder they are also written below it.
TEST(VisAnimationSet, FuzzSeedsAreTheWritersFilesAndReadWhole) {
  // The first seed is a regular set with links, groups, facial clips and an emote. The second
  // gathers irregular input: a facial clip before the first group, a non-numeric weapon, wrapping
  // numbers, a group without variants, a comment, an emote without a name and a variant without
  // attributes.
  const std::map<std::string, std::string> seeds = {
      {"unit.ams", CTestAmsWriter()
                       .Link("HealthBar", "bar", 0, 2.2f, 0)
                       .Link("Head", "head", 0, 0.1f, 0)
                       .Link("RightHand", "hand_r")
                       .Animation({}, {{"idle.ska", ""}})
                       .Animation({{"job", "1"}, {"distance", "2.1"}}, {{"walk.ska", "60"}, {"walk2.ska", "40"}})
                       .Animation({{"job", "26"}, {"spell", "397"}, {"attitude", "1"}}, {{"cast.ska", ""}})
                       .Facial("mouthAnimation", "mouth.ska")
                       .Facial("eyebrowAnimation", "brow.ska")
                       .Facial("eyeblinkAnimation", "blink.ska")
                       .Emote("wave", "wave.ska")
                       .Build()},
      {"odd.ams", CTestAmsWriter()
                      .Facial("mouthAnimation", "early.ska")
                      .Animation({{"weapon", "x"}, {"attitude", "300"}}, {{"a", "300"}, {"b", "-1"}})
                      .Animation({{"job", "3"}}, {})
                      .Raw("<!-- note --><emote>nameless</emote><animation job=\"3\"><variant/></animation>")
                      .Build()},
  };
  if (const char* folder = std::getenv("MB2_FUZZ_SEEDS")) {
    const std::filesystem::path dir = std::filesystem::path(folder) / "VisAnimationSetFuzz";
    std::filesystem::create_directories(dir);
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before the comparison below opens any. If the variable names the folder that holds the
    // committed seeds, the same run compares against the files just written.
    for (const auto& [name, bytes] : seeds) std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  const std::filesystem::path committed = std::filesystem::path(MB2_FUZZ_DIR) / "seeds" / "VisAnimationSetFuzz";
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    // Binary mode, as in the writing above, keeps line ends untranslated, so the comparison is
    // byte for byte on every platform.
    std::ifstream file(committed / name, std::ios::binary);
    ASSERT_TRUE(file.good());
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, bytes);
    CVisAnimationSet set;
    ASSERT_TRUE(set.ReadText(bytes));
    EXPECT_FALSE(set.GetAnimations().empty());
  }
}
