#pragma once
// The banner on a producing building's rally point, in the owner faction's
// colours. The building visual makes it while the rally point is shown and
// registers it with the rally-point aspect, so it moves the moment the point
// changes; released, it deletes itself at its next update.

#include <cstdint>
#include <string>

#include "gd/aspect/GdAspectRallyPoint.h"
#include "vis/overlay/VisWayPoint.h"

class CGdEntityPositioned;
class CVisNode;

// The banner's mesh and clip by the fraction of the building's owner: 2 the
// clan's, 3 the pact's, any other (and an owner that is not a player) the
// realm's.
struct SVisFlagFiles {
  std::string mesh;
  std::string clip;
};
SVisFlagFiles VisRallyPointFiles(uint32_t fraction);

class CVisConstructionRallyPoint : public CVisFlagNode, public CGdAspectRallyPointListener {
 public:
  // The tag of its entry in the aspect's listeners.
  static constexpr const char* kListenerTag = "CVisConstructionRallyPoint::CVisConstructionRallyPoint";

  // At the aspect's point, in the building visual's team colour (null: none).
  CVisConstructionRallyPoint(IDrwRenderScene* context, CGdEntityPositioned* building, CVisNode* buildingVisual,
                             CGdAspectRallyPoint* aspect);
  ~CVisConstructionRallyPoint() override;

  // The mesh of the building owner's fraction.
  static std::string SelectFlagFiles(const CGdEntityPositioned* building);
  // Stands at the aspect's point on the terrain, keeping its rotation.
  void MoveToRallyPoint();
  // Released (`Shown` 0): deletes itself and answers false. Else as a flag.
  bool Update(CDspView* view) override;
  CGdEntity* GetEntity() const override;
  void OnRallyPointChanged(CGdAspectRallyPoint* aspect, const CGeoVector3& position) override;

  int32_t GetShown() const { return m_shown; }
  void SetShown(int32_t shown) { m_shown = shown; }
  CGdAspectRallyPoint* GetAspect() const { return m_aspect; }

 private:
  CGdEntityPositioned* m_building;
  CGdAspectRallyPoint* m_aspect;
  int32_t m_shown = 0;
};

// The building visual's side: show makes the banner (once), marks it shown
// and registers it with the aspect; release marks it, unregisters it while
// the aspect exists and forgets it (it goes at its next update).
CVisConstructionRallyPoint* VisShowRallyPoint(IDrwRenderScene* context, CGdEntityPositioned* building,
                                              CVisNode* buildingVisual, CGdAspectRallyPoint* aspect);
void VisReleaseRallyPoint(CVisConstructionRallyPoint*& banner, CGdAspectRallyPoint* aspect);
// Deletes the released banners whose ending update has not come (the visual
// world is going).
void VisDeleteReleasedRallyPoints();
