#pragma once
// The visual twin of a building: its model assembled from the record's parts,
// effects and ground decal, animated parts at mesh locators, the
// construction model with its dust and the flame locators for fires. It rises
// out of the ground while built, burns as it loses health, sinks when it
// collapses, shows upgrades rising and fading between their steps, lights
// night effects, and carries its owner's team colour.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/entity/GdBuildingListener.h"
#include "vis/base/VisTwin.h"
#include "vis/object/VisAttachedEffect.h"
#include "vis/node/VisNotificationNode.h"

class CDrwAnimatedMeshFileNode;
class CDrwResource;
class CFxNodeMaster;
class CGdBuilding;
class CResBuildingBase;
class CResBuildingRTS;
class CResModelList;
class CVisBuildingUpgradeBase;
class CVisConstructionRallyPoint;
class IVisWorld;
class CVisStaticBuildingUpgrade;
class CVisTerrain;
struct SResModel;

// The building rules that need no scene: how many fires burn.
struct SVisBuildingRules {
  static constexpr uint32_t kMaxFlames = 8;
  // Fires wanted at a rounded health percentage with `flames` locators: the
  // damaged share of them, at least one above 2 % damage; none at 100 %.
  static uint32_t FireCount(uint32_t flames, uint32_t healthPercent);
  // Size and power of every fire: the damaged share, at least 0.25.
  static float FireSize(uint32_t healthPercent);
  // Night effects come on at 4 h and earlier or 20 h and later.
  static bool IsNight(float hour) { return hour <= 4.0f || hour >= 20.0f; }
  // Collapse over n steps: n / 10 whole seconds (0: sunk at once).
  static uint32_t CollapseSeconds(uint32_t steps) { return steps / 10; }
};

struct SVisBuildingFire {
  CGeoTransform locator;
  CVisFxHandle effect;
};

// An animated part at a mesh locator: its node, clip and sampler.
struct SVisAnimatedPart {
  CDrwAnimatedMeshFileNode* node = nullptr;
  std::unique_ptr<CSkAnimation> clip;
  SSkAnimNode element;
};

class CVisManager;

// The animated part of `entry` (its mesh with its ".ska" clip, looping) at
// every locator of `locatorKind` of the record, below `parent`; a locator
// whose files cannot be had gets none.
void VisAddLoopingParts(const CResBuildingBase& record, const SResModel& entry, uint32_t locatorKind, CDrwNode& parent,
                        std::vector<std::unique_ptr<SVisAnimatedPart>>& parts);
// Each part's phase: the fraction of its clip at this time.
void VisAdvanceLoopingParts(std::vector<std::unique_ptr<SVisAnimatedPart>>& parts, float seconds);
// Deletes the parts' nodes and gives their meshes back.
void VisDeleteLoopingParts(std::vector<std::unique_ptr<SVisAnimatedPart>>& parts, CVisManager* manager);

class CVisBuilding : public CVisNotificationNode,
                     public CGdBuildingListener,
                     public CGdAspectBuildingUpgradeListener,
                     public IVisTwin {
 public:
  static constexpr const char* kListenerTag = "CVisBuilding::CVisBuilding";
  static constexpr const char* kDustEffect = "base\\gfx\\effects\\Effect_Building_Dust.xml";
  static constexpr const char* kCollapseSound = "base\\sound\\07_ui\\ui_building_destroyed_01.wav";
  static constexpr const char* kUpgradeReadySound = "base/sound/07_ui/ui_upgrade_ready.wav";
  static constexpr const char* kFireEffect = "base\\gfx\\effects\\Effect_Building_Fire.xml";
  // Building flags read here.
  static constexpr uint8_t kFlagComplete = 0x01;
  static constexpr uint8_t kFlagRTS = 0x02;
  static constexpr uint8_t kFlagDecal = 0x08;
  // The mesh-locator kinds.
  static constexpr uint32_t kLocatorFlame = 8;
  static constexpr uint32_t kLocatorOverlay = 10;
  static constexpr uint32_t kLocatorNight = 17;
  static constexpr uint32_t kLocatorEffect = 18;

  // Ground decals are static terrain decals of the decal mesh, hung below
  // the visual. A decal maker in the services' hooks (tests) replaces them:
  // it hangs a decal of the mesh below the visual and returns it.

  CVisBuilding(IDrwRenderScene* context, CGdBuilding* building, CVisTerrain* terrain);
  ~CVisBuilding() override;

  // Once per visual frame: rising while built, sinking while collapsing,
  // animated parts, night effects, the health bar's fill, the base update.
  bool Update(CDspView* view) override;
  void AttachListener() override;
  void DetachListener() override;
  uint8_t GetNodeKind() const override { return m_nodeKind; }
  // A bar filled to the health while the building lives, else none.
  CVisOverlayNode* CreateHealthBar() override;

  void SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) override;
  // Matches the fires to the building's health.
  virtual void UpdateFires(CGdBuilding& building);

  // A part whose fade-out ended: deleted and forgotten (the construction
  // model included); a part this visual does not hold changes nothing.
  void RemovePartVisual(CVisBuildingUpgradeBase* part);
  void HideAnimatedParts(uint32_t hide);
  // Keeps the current decal aside for an upgrade cancel (deleting the one
  // kept before) and lays a new one of `path` + ".drs"; null without mesh.
  CDrwNode* CreateDecal(const std::string& path);
  void AddUpgradeParts(const CResBuildingUpgrade& upgrade, const CGdAspectBuildingUpgrade& aspect);
  void ShowRallyPoint(uint32_t show) override;
  // Creates (create non-zero) or removes the night effects; every call has
  // one chance in 200 to act, so lights change at random moments.
  void UpdateNightEffects(uint32_t create);

  // The health bar's fill: health over the maximum (while built, the
  // record's health times the level); false without a health aspect.
  bool GetHealthFill(float& fill) const;

  // Building events.
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnBuildingDying(CGdBuilding* building, uint32_t steps) override;
  void OnBuildingDestroyed(CGdBuilding* building) override;
  void OnBuildingDamaged(CGdBuilding* building, uint32_t attackerId, uint32_t attackKind,
                         const SGdDamageList& damage, uint32_t flag) override;
  void OnBuildingRepaired(CGdBuilding* building) override;
  void OnGoodsDelivered(CGdBuilding* building, uint32_t good, uint32_t amount, const CGeoVector3& position) override;
  void OnBuildingDone(CGdBuilding* building) override;
  void OnBuildingFlagsChanged(CGdBuilding* building) override;
  // Upgrade events.
  void OnUpgradeStarted(CGdAspectBuildingUpgrade* aspect, uint32_t upgrade) override;
  void OnUpgradeFinished(CGdAspectBuildingUpgrade* aspect) override;
  void OnUpgradeCancelled(CGdAspectBuildingUpgrade* aspect) override;
  void OnUpgradeRemoved(CGdAspectBuildingUpgrade* aspect, uint32_t upgrade) override;

  CGdBuilding* GetBuilding() const { return m_building; }
  const std::vector<CVisBuildingUpgradeBase*>& GetParts() const { return m_parts; }
  CVisStaticBuildingUpgrade* GetConstructionModel() const { return m_constructionModel; }
  const std::string& GetConstructionModelFile() const { return m_constructionFile; }
  const std::vector<SVisBuildingFire>& GetFires() const { return m_fires; }
  const std::vector<CGeoTransform>& GetFreeFlames() const { return m_freeFlames; }
  uint32_t GetFlameCount() const { return m_flameCount; }
  const std::vector<std::unique_ptr<SVisAnimatedPart>>& GetAnimatedParts() const { return m_animatedParts; }
  // Null when there is none or its window is over.
  CVisFxNodeBase* GetCollapseDust() const { return m_collapseDust.Get(); }
  CDrwNode* GetDecal() const { return m_decal; }
  CDrwNode* GetPreviousDecal() const { return m_previousDecal; }
  bool IsCompleted() const { return m_completed != 0; }
  bool IsCollapsing() const { return m_collapsing != 0; }
  // How far the collapse has sunk the building (0 to 1).
  float GetCollapseValue() const { return m_collapse ? m_collapse->current : 0.0f; }
  float GetCollapseDuration() const { return m_collapse ? m_collapse->duration : 0.0f; }
  // What hangs on the building (its rally-point banner) flies the owner's colour.
  CMtlDiffuseSpecularMaskedColorRuntimeData* GetTeamColor() const override { return m_teamColor; }
  // Deliveries shown as digits.
  uint32_t GetDeliveryDigitCount() const { return m_deliveryDigits; }

 private:
  struct SCollapse {
    float target = 1.0f;
    float current = 0.0f;
    float speed = 0.0f;
    float duration = 0.0f;
  };

  const CResModelList* Models() const;
  // A part of `entry` (static, or animated with a second text), fading as
  // given; null when its files cannot be had.
  CVisBuildingUpgradeBase* MakePart(const SResModel& entry, const uint32_t* steps, uint16_t mode);
  void MakeConstructionModel();
  void AddAnimatedParts(const SResModel& entry, uint32_t locatorKind);
  void DeleteDecals();
  void SinkConstructionModel();
  void SetTransformAt(const CGeoVector3& position, float lower);
  void DeleteFire(size_t index);

  CGdBuilding* m_building;
  CVisTerrain* m_terrain;
  CVisConstructionRallyPoint* m_rallyPoint = nullptr;
  uint32_t m_rallyPointShown = 0;
  uint32_t m_completed = 1;
  uint32_t m_collapsing = 0;
  const CResBuildingRTS* m_recordRTS = nullptr;
  const CResBuildingBase* m_record = nullptr;
  std::vector<CVisBuildingUpgradeBase*> m_parts;
  CVisStaticBuildingUpgrade* m_constructionModel = nullptr;
  CGdAspectBuildingUpgrade* m_upgrades = nullptr;
  std::string m_constructionFile;
  CDrwNode* m_decal = nullptr;
  CDrwNode* m_previousDecal = nullptr;
  std::vector<CGeoTransform> m_freeFlames;
  std::vector<SVisBuildingFire> m_fires;
  uint32_t m_flameCount = 0;
  std::unique_ptr<SCollapse> m_collapse;
  double m_collapseClock = 0.0;
  std::vector<std::unique_ptr<SVisAnimatedPart>> m_animatedParts;
  std::vector<CVisFxHandle> m_nightEffects;
  CVisFxHandle m_collapseDust;
  CMtlDiffuseSpecularMaskedColorRuntimeData* m_teamColor = nullptr;
  uint8_t m_nodeKind = kVisNodeKindFades;
  uint32_t m_deliveryDigits = 0;
  uint32_t m_inQuadTree = 0;
};

// The twin creator of buildings for the visual main's table.
CDrwNode* VisCreateBuildingTwin(IVisWorld& world, CGdEntity& entity);
