#pragma once
// The actions that put new units into the world: tagged NPC and strategy
// figures (and respawns of the map's tagged figures from their stored unit
// information), a player's heroes and avatar, and a faction headquarters.
// Executions keep what they computed (target positions, the respawned unit
// information, levels and teams) in their fields, and save it.

#include <cstdint>
#include <memory>
#include <string>

#include "script/ScriptMainUnitInfo.h"
#include "script/actions/ScriptActionRecord.h"

class CLuaBindings;

class CScriptActionSpawn : public CScriptAction {
 public:
  static constexpr uint8_t kVersion = 4;
  static constexpr uint32_t kTypeSpawn = 5;
  static constexpr uint32_t kTypeRespawn = 50;

  // SpawnEffect 1, everything else empty.
  explicit CScriptActionSpawn(uint32_t type);
  // Versions 0 to 4 (see the source); the type is the one the factory read.
  CScriptActionSpawn(uint32_t type, CBaseStreamInput& in);

  void SpawnEffectDisable() { m_spawnEffect = 0; }
  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  std::string m_tag;
  std::string m_targetTag;
  std::string m_team;
  float m_x = 0.0f;
  float m_y = 0.0f;
  uint32_t m_spawnEffect = 1;
  SScriptUnitInformation m_info;

 protected:
  // The spawn steps: respawn lookup, target, team, the spawn and the turn.
  void Spawn();
  bool IsRespawn() const;
};

// 54 spawns an NPC, 56 respawns a tagged figure of the map.
class CScriptActionSpawnNPC : public CScriptActionSpawn {
 public:
  static constexpr uint32_t kTypeSpawn = 54;
  static constexpr uint32_t kTypeRespawn = 56;
  explicit CScriptActionSpawnNPC(uint32_t type) : CScriptActionSpawn(type) {}
  CScriptActionSpawnNPC(uint32_t type, CBaseStreamInput& in);
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  std::string m_playerTag;
  int32_t m_levelOffset = 0;
};

class CScriptActionSpawnRTS : public CScriptActionSpawn {
 public:
  static constexpr uint32_t kType = 55;
  CScriptActionSpawnRTS() : CScriptActionSpawn(kType) {}
  explicit CScriptActionSpawnRTS(CBaseStreamInput& in);
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  std::string m_playerTag;

 protected:
  CScriptActionSpawnRTS(uint32_t type) : CScriptActionSpawn(type) {}
  CScriptActionSpawnRTS(uint32_t type, CBaseStreamInput& in) : CScriptActionSpawn(type, in) {}
  // The player's team as the unit information's team number.
  void TakePlayerTeam();
};

class CScriptActionSpawnRTSToPlayer : public CScriptActionSpawnRTS {
 public:
  static constexpr uint32_t kType = 138;
  static constexpr const char* kDummyKit = "pk_SpawnRTSDummyKit";
  CScriptActionSpawnRTSToPlayer() : CScriptActionSpawnRTS(kType) {}
  explicit CScriptActionSpawnRTSToPlayer(CBaseStreamInput& in);
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  uint32_t m_count = 0;
};

// The record of a spawn type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionSpawn(uint32_t type, CBaseStreamInput& in);
void ScriptBindSpawnActions(CLuaBindings& b);
