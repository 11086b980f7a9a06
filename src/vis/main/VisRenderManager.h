#pragma once
// Renders single game entities outside the world view, into a view of their
// own, for the interface: portraits of heroes and units, the turnable model
// of the entity preview, equipment and selection previews. It builds a node
// for an entity from its game-data record (or a figure from a description
// of head, sex and equipment), frames it with a camera, lights it with the
// scene of a preview renderer, animates it and renders it. One manager per
// use; it owns a scene of its own, so it works without a running game.

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdPlayerBase.h"
#include "rpg/RPGDataListener.h"
#include "vis/building/VisBuilding.h"
#include "vis/figure/VisAvatarModel.h"
#include "vis/node/VisMeshUses.h"
#include "vis/node/VisNodeBase.h"
#include "vis/render/VisPreviewRenderer.h"

class CDrwLightSourcePoint;
class CDrwNodeLink;
class CDrwResource;
class CDrwRenderList;
class CDspTexture;
class CDspView;
class CGdEntity;
class CVisAnimationSystem;
class CVisScene;
struct SResModel;
class CResModelList;
class CRPGFigureBase;

// A figure shown from its looks alone (a party member off the map).
struct SVisFigureDescription {
  uint8_t race = 1;
  uint32_t female = 0;
  uint32_t avatar = 0;
  uint16_t heroPosition = 0;
  uint16_t head = 0;
  TVisSlotMap equipment;
  // The colour of the player the figure stands for (an index of the team
  // colour table); its parts in the owner's colour take it.
  uint8_t color = 1;
  // The first animation request's value: 0 stands still.
  float start = 1.0f;
};

// The local player's colour in a running game, else 1 (the first player's):
// the colour of the figures the interface describes for its own player.
uint8_t VisLocalPlayerColor();

// The model a preview shows of a record: its kind-5 model, else its kind-1
// model; null for neither.
const SResModel* VisPreviewMainModel(const CResModelList& models);

// The avatar, a hero or another equipped figure in a render manager's view:
// the body and worn equipment of the description, driven by the manager's
// animation controller.
// Built from a living figure it follows its owner's campaign data, so the
// preview changes with the figure's equipment.
class CVisRenderManagerAvatar : public CVisNodeBase, public CRPGDataListener, public CGdPlayerBaseListener {
 public:
  static constexpr const char* kListenerTag = "CVisDetailViewAvatar::CVisDetailViewAvatar";

  // A fixed picture of the description.
  CVisRenderManagerAvatar(IDrwRenderScene* scene, const SVisFigureDescription& description,
                          CVisAnimationSystem* animation);
  // The figure's looks, kept up to date from its owner's campaign data.
  CVisRenderManagerAvatar(IDrwRenderScene* scene, const CGdFigure& figure, CVisAnimationSystem* animation);
  ~CVisRenderManagerAvatar() override;

  // The avatar's slot (this an avatar preview), or the hero's of this
  // preview's hero id: that slot is built again; a weapon restarts the idle.
  void OnAvatarEquipmentChanged(uint16_t slot, CRPGData& data) override;
  void OnEquipmentChanged(uint16_t heroPosition, uint16_t slot, CRPGData& data) override;
  // The owner gone: no more following.
  void OnPlayerDestroyed(CGdPlayerBase* player) override;

  const CVisAvatarModel& GetModel() const { return *m_model; }
  // The colour set its parts are drawn with (null: none).
  CMtlDiffuseSpecularMaskedColorRuntimeData* GetTeamColor() const { return m_teamColor; }
  uint32_t IsAvatar() const { return m_avatar; }
  uint16_t GetHeroId() const { return m_heroId; }
  uint32_t GetOwner() const { return m_owner; }
  // The slots built again so far, and the idle restarts.
  const std::vector<uint16_t>& GetRebuiltSlots() const { return m_rebuilt; }
  uint32_t GetIdleRestarts() const { return m_idleRestarts; }

 private:
  void Rebuild(uint16_t slot, const CRPGFigureBase& member);
  void Unregister();

  std::unique_ptr<CVisAvatarModel> m_model;
  CVisAnimationSystem* m_animation = nullptr;
  CMtlDiffuseSpecularMaskedColorRuntimeData* m_teamColor = nullptr;
  uint32_t m_avatar = 0;
  uint16_t m_heroId = 0;
  uint32_t m_owner = 0;  // 0: none
  uint32_t m_female = 0;
  std::vector<uint16_t> m_rebuilt;
  uint32_t m_idleRestarts = 0;
};

// A unit's or building's preview: the record's model (a figure's posed by
// the manager's animation), the record's attached meshes and effects and,
// for a building, the models of its finished upgrades. Everything hangs below
// the model, so it goes with it before the meshes are given back.
class CVisPreviewModel : public CVisNodeBase {
 public:
  // `animation`: the figure's pose and its links (null: a building).
  // `building`: the record whose locators place the animated team parts.
  CVisPreviewModel(IDrwRenderScene* scene, const CResModelList& models, const SResModel& main,
                   CVisAnimationSystem* animation, const CResBuildingBase* building,
                   CMtlDiffuseSpecularMaskedColorRuntimeData* colour);
  ~CVisPreviewModel() override;
  CVisPreviewModel(const CVisPreviewModel&) = delete;
  CVisPreviewModel& operator=(const CVisPreviewModel&) = delete;

  // A finished upgrade's meshes below the model, once per upgrade.
  void AddUpgrade(uint32_t id, const CResBuildingUpgrade& upgrade);
  // The looping parts' phase at this time.
  void UpdateLoops(float seconds);

  // Meshes and effects hung below the model, and the upgrades shown.
  uint32_t GetAttachedMeshes() const { return m_attachedMeshes; }
  uint32_t GetAttachedEffects() const { return m_attachedEffects; }
  const std::set<uint32_t>& GetUpgrades() const { return m_upgrades; }

 private:
  void Attach(const SResModel& entry, CVisAnimationSystem* animation, const CResBuildingBase* building);
  CDrwNode* AddMesh(CDrwResource* mesh, CDrwNodeLink* link, bool animated);

  CVisMeshUses m_meshes;
  CMtlDiffuseSpecularMaskedColorRuntimeData* m_colour;
  CSkSkeletonPose* m_pose = nullptr;
  std::vector<std::unique_ptr<SVisAnimatedPart>> m_loops;
  std::set<uint32_t> m_upgrades;
  uint32_t m_attachedMeshes = 0;
  uint32_t m_attachedEffects = 0;
};

class CVisRenderManager : public CGdAspectBuildingUpgradeListener, public CGdBuildingListener {
 public:
  static constexpr const char* kBuildingListenerTag = "CVisRenderManager::MeshGet()";
  static constexpr const char* kUpgradeListenerTag = "CVisRenderManager::MeshGet";

  // Renderer kind 0 sets none.
  CVisRenderManager(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t kind);
  ~CVisRenderManager() override;
  CVisRenderManager(const CVisRenderManager&) = delete;
  CVisRenderManager& operator=(const CVisRenderManager&) = delete;

  // 1 button, 2 equipment, 3 selection, 4 preview widget (read from the
  // portrait positions); the same kind again changes nothing, another
  // leaves none.
  void SetRendererKind(uint32_t kind);
  uint32_t GetRendererKind() const { return m_kind; }
  const CVisPreviewRendererBase* GetRenderer() const { return m_renderer.get(); }
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, CDspTexture* target);
  void SetClearColor(float red, float green, float blue, float alpha);

  // Builds the entity's node unless its id is the shown one (which keeps
  // node, pose and rotation).
  void ShowEntity(const SGdEntityRef& entity, uint32_t useDetailView);
  // A figure of the description replaces the node and takes over its
  // transform; the camera is placed for the first one only.
  void ShowFigureDescription(const SVisFigureDescription& description);
  void SetShown(uint32_t shown) { m_shown = shown; }
  // The rotation about the axis, in the node's own space before its
  // transform.
  void RotateNode(const CGeoVector3& axis, float angle);
  void SetFrozen(uint32_t frozen);
  void UpdateAnimations(float seconds);
  // Clears the viewport and draws the shown node; nothing without one.
  void Render();

  // Portraits: a node built, rendered into the cell once and deleted.
  void RenderEntityOnce(CDspTexture* target, CGdEntity& entity, int32_t x, int32_t y, int32_t width, int32_t height);
  void RenderPortrait(CDspTexture* target, const SVisFigureDescription& description, int32_t x, int32_t y,
                      int32_t width, int32_t height);

  // The preview node of a figure (unit kinds 1-4) or building, its idle
  // started and the camera placed; null for anything else. A building with
  // upgrades is followed while it is shown (`follow`).
  std::unique_ptr<CVisNodeBase> MeshGet(CGdEntity& entity, uint32_t useDetailView, bool follow);
  // From the renderer's camera for the race and sex, else framing the node.
  void PlaceCamera(const CVisNodeBase* node, uint8_t race, uint32_t female, uint16_t heroId);
  // The finished upgrades' models onto the node (RTS buildings only).
  void ApplyBuildingUpgrades(const CGdBuilding& building, const CGdAspectBuildingUpgrade& upgrades,
                             CVisNodeBase& node);
  void OnUpgradeFinished(CGdAspectBuildingUpgrade* aspect) override;
  void OnBuildingDestroyed(CGdBuilding* building) override;
  // The building followed for its upgrades (0: none).
  uint32_t GetFollowedBuilding() const { return m_followed; }
  // The camera of the record's detail view (units and buildings); false when
  // the record names none.
  bool PlaceDetailViewCamera(const CGdEntity& entity);

  CVisNodeBase* GetNode() const { return m_node.get(); }
  uint32_t GetShown() const { return m_shown; }
  // Nodes built for ShowEntity and ShowFigureDescription.
  uint32_t GetBuildCount() const { return m_builds; }
  const CGeoTransform& GetCameraTransform() const { return m_camera; }
  // The light block of the preview scene (direction towards the light, its
  // colour, the ambient sky and ground colours); null before a render with
  // a renderer.
  const float* GetSceneLights() const;
  // The renderer's point light in the scene (null: its lights have none).
  const CDrwLightSourcePoint* GetPointLight() const { return m_pointLight.get(); }
  CVisAnimationSystem* GetAnimation() const { return m_animation.get(); }

 private:
  // `building`: the renderer's building lights light the scene. Without a
  // node the viewport is only cleared.
  void RenderNode(CVisNodeBase* node, CDspTexture* target, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool building);
  void ApplyLights(bool building);
  void StartIdle(uint8_t weaponKind, float start);
  // The camera of MeshGet: a campaign figure's race camera, the record's
  // detail view, else the node framed.
  void PlaceEntityCamera(const CGdEntity& entity, const CVisNodeBase* node, uint32_t useDetailView);
  void ReleaseEntity();

  uint32_t m_kind = 0;
  std::unique_ptr<CVisScene> m_scene;
  std::unique_ptr<CVisAnimationSystem> m_animation;
  CGeoTransform m_camera;
  std::unique_ptr<CVisNodeBase> m_node;
  SGdEntityRef m_entity;
  uint32_t m_hasEntity = 0;
  uint32_t m_nodeIsBuilding = 0;
  uint32_t m_followed = 0;  // the id of the building listened to
  std::unique_ptr<CVisPreviewRendererBase> m_renderer;
  std::unique_ptr<CDrwLightSourcePoint> m_pointLight;
  CDspTexture* m_target = nullptr;
  CDspView* m_view = nullptr;
  int32_t m_rect[4] = {};
  float m_clear[4] = {0, 0, 0, 1};
  uint32_t m_cameraPlaced = 0;
  uint32_t m_shown = 0;
  uint32_t m_builds = 0;
  float m_scaleX = 0.0f, m_scaleY = -1.0f;
};
