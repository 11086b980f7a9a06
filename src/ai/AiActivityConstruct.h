#pragma once
// Construction: place one building of a planned type, then keep the group
// working at it until it is finished or gone. The normal kind searches its
// site on a square spiral around the clan's home.

#include <cstdint>

#include "ai/AiActivity.h"
#include "ai/AiSpiral.h"
#include "base/GeoVector3.h"

class CAiActivityConstructBuilding : public CAiActivity {
 public:
  static constexpr uint8_t kBlockVersion = 2;
  // Results of PlaceBuilding.
  static constexpr int kPlaced = 0;
  static constexpr int kTryLater = 1;
  static constexpr int kGiveUp = 3;

  CAiActivityConstructBuilding(const SGdEntityRef& clan, uint32_t planId, uint32_t goHome);
  // Versions 1 and 2; another throws std::runtime_error naming it.
  explicit CAiActivityConstructBuilding(CBaseStreamInput& in);
  // An unplaced plan in a running game is marked ended for the chief.
  ~CAiActivityConstructBuilding() override;

  void Save(CBaseStreamOutput& out) const override;
  int Update(uint32_t sector, const SGdEntityRef& group) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  uint32_t GetObjectType() const override { return m_planId; }
  virtual int PlaceBuilding(uint32_t sector) = 0;

  // A free site for the building at p or on the 0.7 m cells around it
  // (up to 7 rings), snapped to the path grid unless `snap` is off; the
  // zero vector when none. Remembers the site it settles on, and keeps
  // answering it while new finds lie within 2.8 m of it.
  CGeoVector3 FindBuildingSite(uint32_t clanId, const CGeoVector3& p, float rotation, uint16_t type, bool npc,
                               bool snap);

  const float* GetLastBuild() const { return m_lastBuild; }
  const SGdEntityRef& GetBuilding() const { return m_building; }
  bool IsPlaced() const { return m_building.category != 0 && m_building.id != 0; }

 protected:
  // Places the plan for the clan; remembers the building when placed.
  bool Place(float x, float y, float z, float yaw);
  void DumpBase(CBaseStreamTextOutput& out) const;

  float m_lastBuild[3];
  uint32_t m_planId = 0;
  uint32_t m_goHome = 0;
  SGdEntityRef m_building;
};

class CAiActivityConstructBuildingNormal : public CAiActivityConstructBuilding {
 public:
  CAiActivityConstructBuildingNormal(const SGdEntityRef& clan, uint32_t planId, uint32_t goHome);
  explicit CAiActivityConstructBuildingNormal(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  int PlaceBuilding(uint32_t sector) override;

  const SAiSpiral& GetSpiral() const { return m_spiral; }

 private:
  void WriteSpiral(CBaseStreamOutput& out) const;

  SAiSpiral m_spiral;
};

// A tower in the clan's defence area of highest priority that has none yet.
class CAiActivityConstructBuildingDefense : public CAiActivityConstructBuilding {
 public:
  CAiActivityConstructBuildingDefense(const SGdEntityRef& clan, uint32_t planId, uint32_t goHome);
  explicit CAiActivityConstructBuildingDefense(CBaseStreamInput& in);

  void DumpDesync(CBaseStreamTextOutput& out) const override;
  int PlaceBuilding(uint32_t sector) override;
};
