#pragma once
// A map object's stone of the world-map travel network (aspect type 23). An
// unclaimed stone looks every step (trigger 51) for a human player's avatar
// within 14 m while none of that player's figures near it fights; claiming
// records the stone in the player's role-playing data. Claims are kept in
// savegames only: a stone saved into a map is unclaimed again.

#include <cstdint>
#include <string>

#include "gd/aspect/GdAspect.h"

class CGdPlayerBase;

class CGdAspectTravelStone : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerClaimCheck = 51;
  static constexpr float kClaimDistance = 14.0f;
  static constexpr float kFightRadius = 15.0f;

  // Unclaimed, checking every step.
  explicit CGdAspectTravelStone(CGdEntity* object);
  // Maps: u8 version 1 and the three texts, checking every step; savegames:
  // u8 version 1, u32 Claimed and the texts (a pending check comes back with
  // the aspect's triggers). Another version throws std::runtime_error.
  CGdAspectTravelStone(CGdEntity* object, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load);

  // The claim check (51).
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // Marks the stone claimed and stops its checks; with a player, records it
  // in the player's role-playing data and tells the player's listeners.
  void Claim(CGdPlayerBase* player);
  uint32_t IsClaimed() const { return m_claimed; }

  std::string GetTargetMap() const { return m_targetMap; }
  std::string GetUITag() const { return m_uiTag; }
  std::string GetUITagHeader() const { return m_uiTagHeader; }
  // A name in use by another stone (letter case aside) gets "Z" appended
  // until it is free.
  void SetTargetMap(const std::string& text);
  void SetUITag(const std::string& text) { m_uiTag = text; }
  void SetUITagHeader(const std::string& text) { m_uiTagHeader = text; }

 private:
  uint32_t m_claimed = 0;
  std::string m_targetMap;
  std::string m_uiTagHeader;
  std::string m_uiTag;
};
