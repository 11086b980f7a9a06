// Party commands of the in-game dialogs on two hub peers, one of them giving
// them: using the extinction scroll (4065) and clearing a quick slot (4032)
// change the campaign data inside the step on both peers alike, and the
// scroll's spell falls at the avatar at the same step everywhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gd/GdPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/spell/GdSpellBase.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "content/GdTestPlugins.h"
#include "support/LogTestHubLockstep.h"

namespace {

constexpr uint32_t kExtinctSpell = 55;
constexpr uint16_t kScrollSlot = 7;

// The figures the game asked to show an effect on, with the effect file.
std::vector<std::pair<uint32_t, std::string>>& Effects() {
  static std::vector<std::pair<uint32_t, std::string>> effects;
  return effects;
}

// Records the step at which each spell of the watched id comes to be.
class CSpellWatch : public CGdIdAdministrationListener {
 public:
  void OnEntityCreate(CGdEntity* entity) override {
    const auto* spell = dynamic_cast<const CGdSpellBase*>(entity);
    if (!spell || spell->GetSpellId() != kExtinctSpell) return;
    steps.push_back(GetGdTriggerManager()->GetCurrentStep());
    sources.push_back(spell->GetSource());
    teams.push_back(spell->GetTeam());
    powers.push_back(spell->GetSpellPower());
  }
  std::vector<uint32_t> steps;
  std::vector<uint32_t> sources;
  std::vector<uint32_t> teams;
  std::vector<float> powers;
};

TEST(LogPartyItemHubTest, TheScrollAndTheQuickSlotChangeAlikeOnBothPeersInsideTheStep) {
  CTestHubLockstep net;
  CTestLockstep& lockstep = net.lockstep;
  CTestPluginScope plugins;
  Effects().clear();
  plugins.Edit([](SGdPlugins& p) {
    p.attachFigureEffect = [](CGdFigure& figure, const char* file) { Effects().emplace_back(figure.GetId(), file); };
  });

  net.MakeCurrent(1);
  const uint32_t owner = lockstep.Peer(1).game->GetSession().GetCmdSender()->GetLocalPlayer()->GetId();
  uint32_t avatarId = 0;
  CSpellWatch watch[2];
  CRPGData* party[2] = {};
  for (size_t i = 0; i < 2; ++i) {
    CGdFigure* avatar = net.SpawnAvatar(i, owner, CGeoVector3{20.0f, 0.0f, 20.0f});
    ASSERT_NE(avatar, nullptr);
    avatarId = avatar->GetId();
    party[i] = LogGetRPGData(*dynamic_cast<CGdPlayerBase*>(GetGdIdAdministration()->GetEntity(owner)));
    ASSERT_NE(party[i], nullptr);
    party[i]->GetInventory().GetItems().SetSlot(
        kScrollSlot, CResItemSlot(CResItemSlot::kMisc, CRPGData::kUsableMiscItem, CResGenericItemID(), 2));
    party[i]->GetAvatar().GetSpellMemory().SetSlot(1, 1000);
    GetGdIdAdministration()->AddListener(&watch[i], "LogPartyItemHubTest");
  }

  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer != 1) return;
    if (frame == 10) sender.SendCmdMoveEquipment(0, 0xFFFF, 2, kScrollSlot);
    if (frame == 20) sender.SendCmdSpellSlotSelect(19, 1);
  });
  const CTestLockstep::Update update = net.Update();
  for (int f = 0; f < 50; ++f) lockstep.Frame(update);

  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    net.MakeCurrent(i);
    EXPECT_EQ(party[i]->GetInventory().GetItems().GetSlot(kScrollSlot).ItemType, 0u);
    EXPECT_EQ(party[i]->GetAvatar().GetSpellMemory().GetSpell(1), 0u);
    ASSERT_EQ(watch[i].steps.size(), 1u);
    EXPECT_GT(watch[i].steps[0], 0u);
    EXPECT_EQ(watch[i].steps[0], watch[0].steps[0]);
    EXPECT_EQ(watch[i].sources[0], 2959u);
    EXPECT_EQ(watch[i].teams[0], 4u);
    EXPECT_FLOAT_EQ(watch[i].powers[0], 80.0f);
    GetGdIdAdministration()->RemoveListener(&watch[i]);
  }
  const std::pair<uint32_t, std::string> effect{avatarId, "base/gfx/effects/Effect_Extinct_Impact.xml"};
  EXPECT_EQ(Effects(), (std::vector<std::pair<uint32_t, std::string>>{effect, effect}));
  EXPECT_TRUE(lockstep.Differences().empty());
}

}  // namespace
