/*
 * Checks the small lookups that figure display relies on: weapon and attachment codes, the head
 * number of a figure, and the flag bits of a world cell. The code tests call plain functions. The
 * game tests build a whole test world first, because heads come from the owning player's records
 * and cell bits from the world's flags.
 */
#include "vis/base/VisSupport.h"

#include <gtest/gtest.h>

#include <utility>

#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "support/GdTestCombat.h"
#include "support/VisTestWorld.h"

TEST(VisSupport, WeaponCodeNineIsStoredAsFive) {
  uint8_t state = 6;
  SetWeaponAnimationCode(state, 9);
  EXPECT_EQ(state, 5);
  SetWeaponAnimationCode(state, 7);
  EXPECT_EQ(state, 7);
}

TEST(VisSupport, AttachmentCodesOfCharacters) {
  // The characters from '-' to '1' follow each other in ASCII and map to 12 up to 16; others, even
  // the next one, '2', give 9.
  const std::pair<char, uint32_t> cases[] = {{'-', 12}, {'.', 13}, {'/', 14}, {'0', 15}, {'1', 16}, {'a', 9}, {'2', 9}};
  for (const auto& [c, code] : cases) EXPECT_EQ(AttachmentCodeFromChar(c), code) << c;
}

// The head comes from the owner's avatar record for the avatar, from the hero
// record the hero aspect names otherwise, and is 0 without a record.
TEST(VisSupportGame, TheFigureHeadComesFromTheAvatarOrTheNamedHero) {
  CTestVisWorld world;
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  auto* rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpg->GetAvatar().SetHead(7);
  CGdFigure* figure = GdTestCreateFighter(human->GetTeam(), 40.0f, 40.0f, gdtest::kUnitWolf, human->GetId());
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(GetFigureHead(*figure), 0);  // neither avatar nor hero
  new CGdAspectHeroFigure(figure, 2);    // owned by the figure
  EXPECT_EQ(GetFigureHead(*figure), 0);  // no hero at position 2
  rpg->AddHero(2, 1);
  if (CRPGHero* hero = rpg->FindHero(2)) {
    hero->SetHead(11);
    EXPECT_EQ(GetFigureHead(*figure), 11);
  }
  // The figure still has its hero aspect, so 7 instead of 11 shows that the avatar kind is asked
  // first.
  figure->SetUnit(figure->GetUnitId(), CGdFigure::kUnitKindAvatar);
  EXPECT_EQ(GetFigureHead(*figure), 7);
}

TEST(VisSupportGame, CellBitsAreTheWorldFlagsOfTheCell) {
  CTestVisWorld world;
  CGdWorld& gdWorld = *world.Game().GetSession().GetGdMain()->GetWorld();
  gdWorld.ClearWorldFlags({3.0f, 4.0f}, 0xFF);
  gdWorld.ClearWorldFlags({4.0f, 3.0f}, 0xFF);
  gdWorld.SetWorldFlags({3.0f, 4.0f}, 0x12);
  // One shared bit is enough: 0x12 and 0x11 have 0x10 in common, 0x12 and 0x01 nothing.
  EXPECT_TRUE(gdWorld.TestCellBits(3, 4, 0x02));
  EXPECT_TRUE(gdWorld.TestCellBits(3, 4, 0x11));
  EXPECT_FALSE(gdWorld.TestCellBits(3, 4, 0x01));
  EXPECT_FALSE(gdWorld.TestCellBits(4, 3, 0xFF));
  // A cell outside the map has no bits set.
  EXPECT_FALSE(gdWorld.TestCellBits(-1, 4, 0xFF));
  EXPECT_FALSE(gdWorld.TestCellBits(3, 400, 0xFF));
}
