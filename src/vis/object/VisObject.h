#pragma once
// Visual twins of map objects and resource deposits, built from their
// record's model list: a mesh or an animated mesh with further parts and
// effects, night effects, and (for deposits) one of four models by the
// amount left. A portal shows its effect and reveals the fog of war while
// enabled; a travel stone does so once the local player has activated it.
// A record with a tree file shows that tree (a plant node) as its model.
// Ground decals are static terrain decals below the visual.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "gd/entity/GdObjectListener.h"
#include "gd/entity/GdPlayer.h"
#include "vis/node/VisMeshUses.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/base/VisEffectFiles.h"
#include "vis/object/VisAttachedEffect.h"
#include "vis/base/VisRoomScene.h"

class CDrwResource;
class CDspMaterialDynamicData;
class CFxNodeMaster;
class CGdObject;
class CGdObjectResource;
class CResModelList;
class IVisWorld;
class CTrnMain;
class CVisTerrain;
struct SResModel;

// Rules of the object visuals that need no scene.
struct SVisObjectRules {
  // Objects light their night effect at 7 h and earlier or 20 h and later.
  static bool IsNight(float hour) { return hour <= 7.0f || hour >= 20.0f; }
  // A deposit's stage by the amount left: below 50, 150, 300, and above.
  static uint8_t DepositStage(uint32_t amount) {
    return amount <= 49 ? 0 : amount <= 149 ? 1 : amount <= 299 ? 2 : 3;
  }
};

class CVisObject : public CVisNotificationNode, public CGdObjectListener {
 public:
  static constexpr const char* kListenerTag = "CVisObject::CVisObject";
  static constexpr const char* kLootEffect = kVisLootEffect;
  // `view`: whether the visual main has a view (kind-41 models replace the
  // kind-1 one then).
  CVisObject(IDrwRenderScene* context, CGdObject* object, CVisTerrain* terrain, bool view);
  ~CVisObject() override;

  bool Update(CDspView* view) override;
  void AttachListener() override;
  void DetachListener() override;
  uint8_t GetNodeKind() const override { return m_nodeKind; }
  // The ring fits the current bounds.
  void SetDonutDecal(uint32_t state) override;

  // An effect below the visual; an animated model drives it. Without a
  // model the effect becomes the model, which the timed sweep leaves alone.
  CVisFxNodeBase* AddEffect(const std::string& file);
  // The material data of the model and of every child, each drawn with
  // the highlight's sort bias.
  void SetMaterialDataAll(CDspMaterialDynamicData* data);

  void OnDialogChanged(CGdEntityPositioned* entity) override;
  void OnLootRemoved(CGdEntity* entity) override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnAngleChanged(CGdEntityPositioned* entity, const SGeoEulerAngles& angle) override;
  void OnObjectDestroyed(CGdObject* object) override;
  void OnScaleChanged(CGdObject* object) override;

  bool IsAnimated() const { return m_animated != 0; }
  bool WantsNightEffects() const { return m_nightWanted != 0; }
  // Null once gone (ended by its window, or the loot taken).
  CVisFxNodeBase* GetNightEffect() const { return m_nightEffect.Get(); }
  CVisFxNodeBase* GetLootEffect() const { return m_lootEffect.Get(); }
  const SSkAnimNode* GetElement() const { return m_element.get(); }
  const CSkAnimation* GetAnimation() const { return m_animation.get(); }

 protected:
  CGdObject* m_object;
  const CResModelList* m_models = nullptr;
  CVisMeshUses m_meshes{VisServicesOf(GetContext())};

 private:
  // A mesh model of `entry`: animated with a skeleton and a clip name.
  CDrwNode* MakeModel(const SResModel& entry, CDrwResource* mesh, CDrwNode& parent);
  void RemoveFromTree();

  double m_creationTime = 0.0;
  std::unique_ptr<CSkAnimation> m_animation;
  std::unique_ptr<SSkAnimNode> m_element;
  uint32_t m_animated = 0;
  uint32_t m_looping = 1;
  uint32_t m_nightWanted = 0;
  uint8_t m_nodeKind = kVisNodeKindFades;
  CVisFxHandle m_lootEffect;
  CVisFxHandle m_nightEffect;
  // Lit this night: a timed night effect that ended is not lit again until
  // the next night.
  uint32_t m_nightLit = 0;
  uint32_t m_inTree = 0;
  CTrnMain* m_coverage = nullptr;  // the terrain whose coverage map holds its shape
};

class CVisPortal : public CVisObject {
 public:
  // Enabled: the portal's disable count is 0.
  CVisPortal(IDrwRenderScene* context, CGdObject* object, bool enabled, CVisTerrain* terrain, bool view);
  ~CVisPortal() override;

  // Each enabling reveals under a new key of the visual main.
  void OnPortalEnabled(CGdObject* object) override;
  void OnPortalDisabled(CGdObject* object) override;

  uint32_t GetRevealKey() const { return m_revealKey; }
  CVisFxNodeBase* GetPortalEffect() const { return m_effect.Get(); }

 private:
  CVisFxHandle m_effect;
  uint32_t m_revealKey = 0;
  uint32_t m_revealed = 0;
};

class CVisTravelStone : public CVisObject, public CGdPlayerListener {
 public:
  static constexpr const char* kPlayerTag = "CVisTravelStone::CVisTravelStone()";

  CVisTravelStone(IDrwRenderScene* context, CGdObject* object, bool activated, CVisTerrain* terrain, bool view);
  ~CVisTravelStone() override;

  // Only the local player's activation of this stone shows it: a reveal
  // under a key of its own and the stone's effect, for the visual's life.
  void OnTravelStoneActivated(CGdPlayer* player, CGdEntity* stone) override;
  void OnPlayerDestroyed(CGdPlayer* player) override;

  uint32_t GetRevealKey() const { return m_revealKey; }
  bool IsShown() const { return m_shown != 0; }

 private:
  CGdPlayer* m_player = nullptr;
  uint32_t m_revealKey = 0;
  uint32_t m_shown = 0;
};

class CVisObjectResource : public CVisNotificationNode, public CGdObjectResourceListener {
 public:
  static constexpr const char* kListenerTag = "CVisObjectResource::CVisObjectResource";

  CVisObjectResource(IDrwRenderScene* context, CGdObjectResource* deposit, CVisTerrain* terrain);
  ~CVisObjectResource() override;

  // The model of a stage: the first kind 19 + stage entry, else the kind-1
  // model. The stage is taken even when no mesh was found.
  void SetStage(uint8_t stage);
  // Follows the amount every frame.
  bool Update(CDspView* view) override;
  void AttachListener() override;
  void DetachListener() override;
  uint8_t GetNodeKind() const override { return m_staged ? 0 : kVisNodeKindFades; }
  void SetDonutDecal(uint32_t state) override;

  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnObjectResourceDestroyed(CGdObjectResource* deposit) override;

  uint8_t GetStage() const { return m_stage; }
  // The file the current model was made of.
  const std::string& GetModelFile() const { return m_modelFile; }

 private:
  CGdObjectResource* m_deposit;
  const CResModelList* m_models = nullptr;
  CVisMeshUses m_meshes{VisServicesOf(GetContext())};
  uint8_t m_stage = 0;
  uint32_t m_staged = 1;
  uint32_t m_inTree = 0;
  std::string m_modelFile;
};

// The twin creators for the visual main's table.
CDrwNode* VisCreateObjectTwin(IVisWorld& world, CGdEntity& entity);
CDrwNode* VisCreatePortalTwin(IVisWorld& world, CGdEntity& entity);
CDrwNode* VisCreateTravelStoneTwin(IVisWorld& world, CGdEntity& entity);
CDrwNode* VisCreateDepositTwin(IVisWorld& world, CGdEntity& entity);
