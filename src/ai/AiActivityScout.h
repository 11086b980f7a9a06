#pragma once
// Scouting: a small group heads for the strongest known hostile presence,
// then keeps drawing random grid tiles it has not visited yet, marks each
// visited tile on the clan's hostile map and sends its idle members there.
// The aerial variant is inert: only savegames make it.

#include <cstdint>

#include "ai/AiActivity.h"

class CAiActivityScout : public CAiActivity {
 public:
  static constexpr uint8_t kBlockVersion = 4;

  CAiActivityScout(const SGdEntityRef& clan, uint32_t arial);
  // Versions 1 to 4; another throws std::runtime_error naming it.
  explicit CAiActivityScout(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  int Update(uint32_t sector, const SGdEntityRef& group) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;

  // The nearest reachable cell of known hostile presence, deposits counting
  // more (sets the target point when one is found).
  void ChooseEnemyCell(uint32_t sector);
  // A random tile not visited yet (columns and rows 1 to count - 2), and a
  // free spot in it.
  void ChooseScoutTile(uint32_t sector);

  const SAiCell& GetTargetGrid() const { return m_targetGrid; }
  const SAiPoint& GetTargetpoint() const { return m_targetpoint; }

 private:
  SAiCell m_targetGrid;
  SAiPoint m_targetpoint;
  uint32_t m_noTileFound = 0;
  uint32_t m_arial = 0;
};

class CAiActivityScoutAerial : public CAiActivity {
 public:
  explicit CAiActivityScoutAerial(const SGdEntityRef& clan) : CAiActivity(clan) { m_type = kAiActivityScoutAerial; }
  // Version 1; another throws std::runtime_error naming it.
  explicit CAiActivityScoutAerial(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const override;
  int Update(uint32_t /*sector*/, const SGdEntityRef& /*group*/) override { return kRunning; }

 private:
  float m_x = 0.0f;
  float m_y = 0.0f;
  uint32_t m_values[5] = {};
};
