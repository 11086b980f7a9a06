// The portrait manager's cells and dirty marks: sixteen portraits to a
// 512 x 512 target, the cell of each and its texture coordinates, what is
// rendered in a frame, and which campaign-data changes mark a portrait.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/GdTestGameData.h"
#include "gui/GUIPortraitManager.h"
#include "rpg/RPGData.h"

namespace {

// Records what the manager asks to be drawn.
class CRecordingPortraitRenderer final : public IGUIPortraitRenderer {
 public:
  explicit CRecordingPortraitRenderer(std::vector<std::string>& log) : m_log(log) {}
  void RenderEntityOnce(CDspTexture*, CGdEntity&, int32_t x, int32_t y, int32_t w, int32_t h) override {
    m_log.push_back("entity " + Cell(x, y, w, h));
  }
  void RenderPortrait(CDspTexture*, const SFigure& figure, int32_t x, int32_t y, int32_t w, int32_t h) override {
    m_log.push_back("party " + std::to_string(figure.avatar ? 0 : figure.heroPosition + 1) + " " + Cell(x, y, w, h));
  }

 private:
  static std::string Cell(int32_t x, int32_t y, int32_t w, int32_t h) {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
  }
  std::vector<std::string>& m_log;
};

class GUIPortraitManagerTest : public ::testing::Test {
 protected:
  GUIPortraitManagerTest() {
    data.AddHero(2, gdtest::kUnitHero);
    EXPECT_TRUE(data.HasHero(2));
    manager = std::make_unique<CGUIPortraitManager>(&data, std::make_unique<CRecordingPortraitRenderer>(log));
  }
  ~GUIPortraitManagerTest() override { manager.reset(); }
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

  CTestGameData gameData;
  CRPGData data;
  std::vector<std::string> log;
  std::unique_ptr<CGUIPortraitManager> manager;
};

TEST_F(GUIPortraitManagerTest, SixteenCellsToATargetWithTheTopEdgeAtTheLargerV) {
  CDspTexture* texture = nullptr;
  std::array<float, 4> uv{};
  ASSERT_TRUE(manager->GetPartyPortrait(0, texture, uv.data()));
  EXPECT_EQ(uv, (std::array<float, 4>{0.0f, 127.0f / 512.0f, 127.0f / 512.0f, 0.0f}));
  CDspTexture* first = texture;
  // Entities 1 to 16 take portraits n = 1 to 16.
  for (uint32_t id = 1; id <= 16; ++id) ASSERT_TRUE(manager->GetEntityPortrait({3, 0, id}, texture, uv.data()));
  const std::vector<SGUIPortrait>& portraits = manager->GetPortraits();
  ASSERT_EQ(portraits.size(), 17u);
  EXPECT_EQ((std::array<float, 2>{portraits[4].pixels[0], portraits[4].pixels[1]}), (std::array<float, 2>{0, 128}));
  EXPECT_EQ((std::array<float, 2>{portraits[15].pixels[0], portraits[15].pixels[1]}), (std::array<float, 2>{384, 384}));
  EXPECT_EQ(portraits[15].target, first);
  // The 17th opens a second target, at its cell (0, 0).
  EXPECT_EQ(manager->GetTargetCount(), 2u);
  EXPECT_NE(portraits[16].target, first);
  EXPECT_EQ((std::array<float, 4>{portraits[16].pixels[0], portraits[16].pixels[1], portraits[16].pixels[2],
                                  portraits[16].pixels[3]}),
            (std::array<float, 4>{0, 0, 128, 128}));
  // The same entity again (any sub-category) keeps its cell; the same slot too.
  ASSERT_TRUE(manager->GetEntityPortrait({3, 7, 5}, texture, uv.data()));
  ASSERT_TRUE(manager->GetPartyPortrait(0, texture, uv.data()));
  EXPECT_EQ(manager->GetPortraits().size(), 17u);
  EXPECT_EQ(manager->GetPartyPortrait(0), 1u);
}

TEST_F(GUIPortraitManagerTest, OnlyDirtyPortraitsRenderAndEquipmentChangesMarkThem) {
  CDspTexture* texture = nullptr;
  float uv[4];
  ASSERT_TRUE(manager->GetPartyPortrait(0, texture, uv));
  ASSERT_TRUE(manager->GetPartyPortrait(3, texture, uv)) << "hero position 2";
  EXPECT_FALSE(manager->GetPartyPortrait(2, texture, uv)) << "no hero at position 1";
  EXPECT_FALSE(manager->GetPartyPortrait(9, texture, uv));
  EXPECT_EQ(manager->GetPartyPortrait(2), 0u);
  // Asked-for entities that are gone when their turn comes draw nothing.
  ASSERT_TRUE(manager->GetEntityPortrait({1, 0, 999}, texture, uv));
  manager->RenderDirtyPortraits();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"party 0 0,0 128x128", "party 3 128,0 128x128"}));
  manager->RenderDirtyPortraits();
  EXPECT_TRUE(TakeLog().empty()) << "rendered once, then reused";

  // The equipment of party slot 3 (container 14) marks its portrait; the
  // inventory (container 2) marks nothing.
  manager->OnSlotChanged(2, 0);
  manager->RenderDirtyPortraits();
  EXPECT_TRUE(TakeLog().empty());
  manager->OnSlotChanged(14, 6);
  manager->RenderDirtyPortraits();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"party 3 128,0 128x128"}));
  // A re-created device invalidates them all.
  manager->InvalidateAll();
  manager->RenderDirtyPortraits();
  EXPECT_EQ(TakeLog().size(), 2u);
}

TEST(GUIPortraitManager, WithoutCampaignDataThereAreNoPartyPortraits) {
  CGUIPortraitManager manager(nullptr, nullptr);
  CDspTexture* texture = nullptr;
  float uv[4];
  EXPECT_FALSE(manager.GetPartyPortrait(0, texture, uv));
  EXPECT_TRUE(manager.GetEntityPortrait({1, 0, 4}, texture, uv));
  manager.RenderDirtyPortraits();
  EXPECT_EQ(manager.GetPortraits()[0].dirty, 0u);
}

}  // namespace
