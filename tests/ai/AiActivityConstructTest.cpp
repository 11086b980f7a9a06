#include "ai/AiActivityConstruct.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "support/AiTestKit.h"

namespace {

constexpr uint32_t kUnplaceablePlan = 9999;  // no such building: never placed

TEST(AiActivityConstructTest, AnUnplacedPlanFailsAfterItsTimeAndMarksItsEnd) {
  for (const auto& [mode, limit] : {std::pair<uint32_t, uint32_t>{1, 3000}, {3, 5000}}) {
    CAiTestGame::SOptions options;
    options.width = options.height = 256;
    options.gameMode = mode;
    CAiTestGame game(options);
    const uint8_t team = game.AddTeam("tm_Own");
    CAiClan* clan = game.AddClan("builder", team);
    clan->Activate();
    CAiGroup* group = AiCreateGroup(std::make_unique<CAiActivityNone>(clan->GetRef()), clan->GetRef(), 3, 0);
    group->AddFigure(game.AddFigure(clan->GetId(), team, 4, 30.0f, 30.0f)->GetId());  // keeps the group alive
    auto construct = std::make_unique<CAiActivityConstructBuildingNormal>(clan->GetRef(), kUnplaceablePlan, 1);
    game.Run(limit);
    EXPECT_NE(construct->Update(1, group->GetRef()), CAiActivity::kFailed) << mode;
    game.Run(1);
    EXPECT_EQ(construct->Update(1, group->GetRef()), CAiActivity::kFailed) << mode;
    EXPECT_FALSE(construct->IsPlaced());
    construct.reset();
    EXPECT_EQ(clan->GetBlackboard()->GetOrderedBuildings().at(kUnplaceablePlan), 0xFFFFFFFFu) << mode;
  }
}

TEST(AiActivityConstructTest, NormalRecordsRoundTripAndOlderBlocksLackTheLastSite) {
  CAiTestGame game(CAiTestGame::SOptions{});
  SGdEntityRef clan;
  clan.Set(11, 0, 7);
  const CAiActivityConstructBuildingNormal construct(clan, 600, 1);
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, construct.GetType());
  construct.Save(out);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const auto loaded = AiCreateActivityFromStream(StreamRead<uint32_t>(in), in);
  EXPECT_TRUE(in.IsEof());
  const auto* back = dynamic_cast<const CAiActivityConstructBuildingNormal*>(loaded.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetObjectType(), 600u);
  EXPECT_EQ(back->GetSpiral().round, 1);

  // Version 1 of the base block: no last site (12 bytes fewer).
  const size_t base = bytes.size() - (1 + 16) - (1 + 4 + 4 + 12 + 12);
  std::string v1 = bytes.substr(0, base) + '\x01' + bytes.substr(base + 1, 4 + 4 + 12) + bytes.substr(bytes.size() - 17);
  CBaseMemoryStreamInput v1In(v1.data(), static_cast<uint32_t>(v1.size()), false);
  EXPECT_NE(AiCreateActivityFromStream(StreamRead<uint32_t>(v1In), v1In), nullptr);
  EXPECT_TRUE(v1In.IsEof());

  std::string bad = bytes;
  bad[base] = 3;
  CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(AiCreateActivityFromStream(StreamRead<uint32_t>(badIn), badIn), std::runtime_error);
}

}  // namespace
