#pragma once
// Makes an idle figure walk after another whenever that one has moved too
// far away (aspect type 16): heroes behind the avatar (the party follow,
// AutoFollower 1) and groups behind a figure (the follow order). It looks
// every ten steps; deleting it ends the following.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CGdFigure;

class CGdAspectFollower : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 3;
  static constexpr uint32_t kTrigger = 33;
  static constexpr uint32_t kPeriod = 10;
  // The nearest end of the band the goto chain walks into.
  static constexpr float kMinDistance = 2.0f;

  // Distance kinds 0 to 3 (search and walk distances 5/7, 8/11, 12/18,
  // 3/5 m); the first look comes one step later.
  CGdAspectFollower(CGdEntity* owner, uint32_t master, uint32_t chased, uint32_t distanceKind, uint32_t autoFollower);
  // Savegames: u8 version 3 (master, chased, auto follower, max and search
  // distance) or 2 (without auto follower, which is then 0); another version
  // throws std::runtime_error.
  CGdAspectFollower(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  // The follow rule, then the next look in ten steps.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint32_t GetMaster() const { return m_master; }
  uint32_t GetChased() const { return m_chased; }
  uint32_t GetAutoFollower() const { return m_autoFollower; }
  float GetSearchDistance() const { return m_searchDistance; }
  float GetMaxDistance() const { return m_maxDistance; }

  // Whether the owner sets off after the chased figure now.
  static bool ShouldSetOff(const CGdFigure& owner, const CGdFigure& chased, float searchDistance);

 private:
  // The record's fields, also the checksum's.
  void WriteFields(CBaseStreamOutput& out) const;

  uint32_t m_master = 0;
  uint32_t m_chased = 0;
  uint32_t m_autoFollower = 0;
  float m_searchDistance = 0.0f;
  float m_maxDistance = 0.0f;
};
