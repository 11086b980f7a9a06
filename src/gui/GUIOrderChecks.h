#pragma once
// The questions the interface asks before it offers or sends an interaction
// order (goto, attack, collect, work, talk, loot, lever, portal, merchant).
// They go through one interface
// so that a test can answer them and the game can route them to the game
// data. Every answer must be pure: the interface asks them while hovering,
// every frame, and a state change or a random draw there would make peers
// and replays diverge.

#include <cstdint>
#include <vector>

class CGdTarget;
struct SGdPoint2;

class IGUIOrderChecks {
 public:
  using Ids = std::vector<uint32_t>;
  using Points = std::vector<SGdPoint2>;
  // Codes of the loot and lever answers.
  static constexpr uint8_t kRefused = 1;
  static constexpr uint8_t kAtOnce = 2;
  static constexpr uint8_t kWalkFirst = 3;

  virtual ~IGUIOrderChecks() = default;
  // The defaults refuse everything.
  virtual int CheckCmdGroupGoto(const Ids& /*members*/, const Points& /*wayPoints*/) const { return 0; }
  virtual int CheckCmdGroupAttack(const Ids& /*members*/, const CGdTarget& /*target*/) const { return 0; }
  virtual int CheckCmdGroupCollectResource(const Ids& /*members*/, uint32_t /*deposit*/) const { return 0; }
  virtual bool CheckCmdGroupStartWorkAtBuilding(uint32_t /*player*/, const Ids& /*members*/,
                                                uint32_t /*building*/) const {
    return false;
  }
  virtual int CheckCmdTalkTo(uint32_t /*player*/, uint32_t /*partner*/) const { return 0; }
  virtual uint8_t CheckCmdGroupLoot(uint32_t /*player*/, const Ids& /*members*/, uint32_t /*loot*/) const {
    return kRefused;
  }
  virtual uint8_t CheckCmdGroupSwitchLever(uint32_t /*player*/, const Ids& /*members*/, uint32_t /*lever*/) const {
    return kRefused;
  }
  virtual int CheckCmdGroupWalkToPortal(const Ids& /*members*/, uint32_t /*portal*/) const { return 0; }
  virtual int CheckCmdGroupWalkToMerchant(const Ids& /*members*/, uint32_t /*merchant*/) const { return 0; }
};

// The answers that refuse everything (shared, it holds nothing).
const IGUIOrderChecks& GUIRefusingOrderChecks();

// The answers of the game data's own checks.
class CGUIGdOrderChecks : public IGUIOrderChecks {
 public:
  // A quiet check of a plain walk (no script walk).
  int CheckCmdGroupGoto(const Ids& members, const Points& wayPoints) const override;
  int CheckCmdGroupAttack(const Ids& members, const CGdTarget& target) const override;
  int CheckCmdGroupCollectResource(const Ids& members, uint32_t deposit) const override;
  bool CheckCmdGroupStartWorkAtBuilding(uint32_t player, const Ids& members, uint32_t building) const override;
  int CheckCmdTalkTo(uint32_t player, uint32_t partner) const override;
  uint8_t CheckCmdGroupLoot(uint32_t player, const Ids& members, uint32_t loot) const override;
  uint8_t CheckCmdGroupSwitchLever(uint32_t player, const Ids& members, uint32_t lever) const override;
  int CheckCmdGroupWalkToPortal(const Ids& members, uint32_t portal) const override;
  int CheckCmdGroupWalkToMerchant(const Ids& members, uint32_t merchant) const override;
};
