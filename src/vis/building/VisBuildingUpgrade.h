#pragma once
// The parts a building visual is assembled from: its main model, the parts
// of its record, the parts upgrades add and the construction model. Each is
// a mesh draw node (static or animated) with a fade that raises the part out
// of the ground, sinks it, or fades its opacity, over seconds or between two
// simulation steps; when a fade-out ends the part asks its building to
// delete it.

#include <cstdint>
#include <string>

#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "vis/node/VisFadeNode.h"

class CDrwResource;
class CVisBuilding;

// How a part shows its fade value.
enum EVisPartFadeMode : uint16_t {
  kVisPartRise = 0,     // rises and sinks by its height
  kVisPartOpacity = 1,  // fades its opacity
  kVisPartRiseToo = 2,  // as 0 (the main model and locator parts)
  // Any other value shows nothing but still fades (and can still go).
};

class CVisBuildingUpgradeBase : public CVisFadeNode {
 public:
  // Fading over seconds from now.
  CVisBuildingUpgradeBase(CVisBuilding* owner, float seconds, uint16_t mode);
  // Fading between two simulation steps (both 0: shown at once).
  CVisBuildingUpgradeBase(CVisBuilding* owner, uint32_t startStep, uint32_t endStep, uint16_t mode);
  ~CVisBuildingUpgradeBase() override = default;

  // The building deletes the part.
  void OnFadedOut() override;

  // A new fade of `seconds` starting at the visual clock's step; its end
  // step is that many steps later.
  void StartFade(float seconds, uint16_t mode);
  void StartFadeSteps(uint32_t startStep, uint32_t endStep, uint16_t mode);
  // Runs the fade (after FadeIn or FadeOut) from its current value over
  // |target - value| x `scale` units of its own clock; the end step stays.
  void Reverse(float scale, uint16_t mode);
  // The frame's fade applied to the part's draw node; false when the part
  // is gone and must not be touched.
  bool UpdateFade(CDrwNode& node);

  CVisBuilding* GetOwner() const { return m_owner; }
  uint16_t GetMode() const { return m_mode; }
  bool IsDone() const { return m_done != 0; }
  uint32_t GetStartStep() const { return m_startStep; }
  uint32_t GetEndStep() const { return m_endStep; }
  int32_t GetPartId() const { return m_partId; }
  void SetPartId(int32_t id) { m_partId = id; }
  // The draw node the part is.
  virtual CDrwNode& GetDrawNode() = 0;

 private:
  CVisBuilding* m_owner;
  uint16_t m_mode = 0;
  uint32_t m_done = 0;
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
  int32_t m_partId = -1;
};

// The mesh of a part: the cache's resource of `meshFile` + ".drs". A file
// the cache cannot give throws std::runtime_error, so that the building
// skips the part as it does for a missing file.
CDrwResource* VisPartMesh(const IDrwRenderScene* scene, const std::string& meshFile);

class CVisStaticBuildingUpgrade : public CDrwMeshFileNode, public CVisBuildingUpgradeBase {
 public:
  CVisStaticBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile, float seconds, uint16_t mode);
  CVisStaticBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile, uint32_t startStep, uint32_t endStep,
                            uint16_t mode);
  ~CVisStaticBuildingUpgrade() override;

  bool Update(CDspView* view) override;
  CDrwNode& GetDrawNode() override { return *this; }
};

class CVisAnimatedBuildingUpgrade : public CDrwAnimatedMeshFileNode, public CVisBuildingUpgradeBase {
 public:
  // The clip is `animationFile` + ".ska"; one that cannot be read throws.
  CVisAnimatedBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile, const std::string& animationFile,
                              float seconds, uint16_t mode);
  CVisAnimatedBuildingUpgrade(CVisBuilding* parent, const std::string& meshFile, const std::string& animationFile,
                              uint32_t startStep, uint32_t endStep, uint16_t mode);
  ~CVisAnimatedBuildingUpgrade() override;

  // Plays its clip (phase from visual time 0) only once the fade is done.
  bool Update(CDspView* view) override;
  CDrwNode& GetDrawNode() override { return *this; }

  const CSkAnimation& GetClip() const { return m_clip; }
  const SSkAnimNode& GetElement() const { return m_element; }

 private:
  void BindClip(const std::string& animationFile);

  CSkAnimation m_clip;
  SSkAnimNode m_element;
};
