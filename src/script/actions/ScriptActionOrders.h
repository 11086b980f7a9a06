#pragma once
// The actions that give orders to the figures of a script tag: walk way
// points, attack, follow, hold, stop, talk, cast, turn, play an animation
// and teleport (and back). Ids and fields of the plain ones in
// ScriptActionOrders.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "script/actions/ScriptActionRecord.h"

class CLuaBindings;

class CScriptActionCommandGoto : public CScriptAction {
 public:
  static constexpr uint32_t kType = 2;
  static constexpr uint8_t kVersion = 2;
  // Goto modes scripts name by constant.
  enum EMode : uint8_t { kNormal = 1, kForce = 2, kCrusade = 3, kScout = 4, kPatrol = 5 };
  // A way point: the tagged entity's position at execution, else (x, y).
  struct SGotoEntry {
    std::string tag;
    float x = 0.0f;
    float y = 0.0f;
  };

  CScriptActionCommandGoto(const std::string& tag, const std::string& gotoTag, uint8_t walkMode, uint32_t runMode,
                           uint32_t gotoFlag);
  // Version 2 and above: entries with tags; 1: entries of x, y; 0: one point.
  explicit CScriptActionCommandGoto(CBaseStreamInput& in);

  void AddGotoPoint(float x, float y) { m_entries.push_back({std::string(), x, y}); }
  void AddGotoEntity(const std::string& tag) { m_entries.push_back({tag, 0.0f, 0.0f}); }

  void ToString(CBaseStreamTextOutput& out) const override;
  // The entries and then GotoTag's entity, resolved at each execution: the
  // stored list never grows.
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  const std::vector<SGotoEntry>& GetEntries() const { return m_entries; }
  // The way points of an execution now.
  std::vector<SGdPoint2> ResolveWayPoints() const;

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_tag;
  std::string m_gotoTag;
  std::vector<SGotoEntry> m_entries;
  uint8_t m_walkMode = 0;
  uint32_t m_runMode = 0;
  uint32_t m_gotoFlag = 0;
};

class CScriptActionFigureTeleport : public CScriptActionRecord {
 public:
  static constexpr uint32_t kType = 33;
  // Tag, TargetTag, X, Y, AtTargetFiguresBlocking.
  CScriptActionFigureTeleport() : CScriptActionRecord(kType, "ssffu", 1) {}
  explicit CScriptActionFigureTeleport(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  // Keeps the target's position of this execution in X, Y.
  void Execute() override;
};

// The record of an order type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionOrders(uint32_t type, CBaseStreamInput& in);
void ScriptBindOrderActions(CLuaBindings& b);
