#pragma once
// The actions that place, change or remove map objects, bring a dead hero
// back where it fell and kill a player's strategy units inside a circle.
// PlaceObject and KillAllRTSUnits keep the position of their last target
// lookup in their fields, and save it.

#include <cstdint>
#include <memory>

#include "script/actions/ScriptActionRecord.h"

class CLuaBindings;

class CScriptActionPlaceObject : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 28;
  // ID, X, Y, Angle, Tag, TargetTag.
  CScriptActionPlaceObject() : CScriptActionRecord(kType, "ufffss", 0) {}
  explicit CScriptActionPlaceObject(CBaseStreamInput& in) : CScriptActionRecord(kType, "ufffss", in) {}
  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
};

class CScriptActionChangeObject : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 25;
  // Tag, ID, X, Y, Angle.
  CScriptActionChangeObject() : CScriptActionRecord(kType, "sufff", 0) {}
  explicit CScriptActionChangeObject(CBaseStreamInput& in) : CScriptActionRecord(kType, "sufff", in) {}
  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
};

class CScriptActionResurrect : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 160;
  // Player, Hero.
  CScriptActionResurrect() : CScriptActionRecord(kType, "ss", 1) {}
  explicit CScriptActionResurrect(CBaseStreamInput& in) : CScriptActionRecord(kType, "ss", in) {}
  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
};

class CScriptActionKillAllRTSUnits : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 89;
  static constexpr float kDamage = 32000.0f;
  // Player, Coord x, Coord y, Range, TargetTag.
  CScriptActionKillAllRTSUnits() : CScriptActionRecord(kType, "sfffs", 0) {}
  explicit CScriptActionKillAllRTSUnits(CBaseStreamInput& in) : CScriptActionRecord(kType, "sfffs", in) {}
  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
};

// The record of a placement type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionPlacement(uint32_t type, CBaseStreamInput& in);
void ScriptBindPlacementActions(CLuaBindings& b);
