#pragma once
// Effect instances hung from the visuals of the running game. Each is a
// playable copy of its file's cached prototype (rebuilt when the visual
// options turn the effect cache off), linked below a parent node, with the
// nodes and skeleton poses it plays between and a slot mapper it owns; it
// offers itself to the visual manager's timed sweep when its window has a
// length. Visual effect nodes are never copied.
//
// - CVisFxNodeBase: explicit source and destination, nothing watched; ends
//   with its window, its parent or its creator.
// - CVisFXNode: also watches the entities of its parent visual and of a
//   second visual, and goes when either is destroyed (its destination may
//   be the other visual's model).
// - CVisSpellBuffFXNode: on the visual that bears a spell, as long as the
//   spell entity lives.

#include <cstdint>
#include <string>

#include "base/GeoBox.h"
#include "base/GeoVector3.h"
#include "fx/FxNodeMaster.h"
#include "gd/entity/GdEntityListener.h"
#include "vis/base/VisFxNode.h"

class CDrwNode;
class CGdEntity;
class CSkSkeletonPose;
class CVisManager;

// The category code of the visual world's effect sounds ("fxfx").
inline constexpr uint32_t kVisEffectSoundCategory = 0x66786678u;
// What an empty effect name shows.
inline constexpr const char* kVisDummyEffect = "base\\gfx\\effects\\Effect_Dummy.xml";

// The size an effect is drawn at beside a box: a fifteenth of its diagonal,
// at most just under 1.
float VisFxSizeOfBox(const CGeoBox& box);
// The same beside a node: its reference box when valid, else its drawn box.
float VisFxSizeOf(const CDrwNode& node);
// Starts the effect's sound at the node through the world sound layer (none
// without one, or when the effect names no sound set).
void VisFxPlaySound(const CFxNodeMaster& effect, CDrwNode& at);

class CVisFxNodeBase : public CFxNodeMaster, public CVisFxNode {
 public:
  // Builds the instance from the prototype, below `link`'s parent, and
  // offers it to the timed sweep. The instance owns `mapper`.
  CVisFxNodeBase(const std::string& file, IDrwRenderScene* scene, CDrwNodeLink* link, CDrwNode* source,
                 CDrwNode* destination, CSkSkeletonPose* sourceSkeleton, CSkSkeletonPose* destinationSkeleton,
                 CFxNodeMasterHelper* mapper);
  ~CVisFxNodeBase() override;

  // Below `parent` at `offset` (the scene: the parent's without one), sized
  // by the parent, with its sound when `sound` is set. Null (the mapper
  // deleted) without a parent.
  static CVisFxNodeBase* Create(const std::string& file, IDrwRenderScene* scene, CDrwNode* parent, CDrwNode* source,
                                CDrwNode* destination, CSkSkeletonPose* sourceSkeleton,
                                CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper,
                                const CGeoVector3& offset, bool sound);
  // On the visual of the entity bearing the script tag (source and
  // destination that visual, its body pose, a mapper without sets), sized
  // by it and with its sound; null for a tag no entity bears or an entity
  // without a visual.
  static CVisFxNodeBase* CreateAtScriptTag(const CVisManager& services, const std::string& tag,
                                           const std::string& file);

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  double GetStartTime() const override { return m_context.startTime; }
  double GetEndTime() const override { return m_context.endTime; }

  // A window of `duration` seconds from now (tracks read it); the node
  // joins the timed sweep unless it is in it already.
  void SetWindow(float duration);
};

class CVisFXNode : public CGdEntityListener, public CVisFxNodeBase {
 public:
  // Listens to the first entity when watched, and to the second when
  // watched and another entity.
  CVisFXNode(const std::string& file, IDrwRenderScene* scene, CDrwNodeLink* link, CDrwNode* source,
             CDrwNode* destination, CSkSkeletonPose* sourceSkeleton, CSkSkeletonPose* destinationSkeleton,
             CFxNodeMasterHelper* mapper, CGdEntity* first, CGdEntity* second, int32_t watchFirst,
             int32_t watchSecond);
  ~CVisFXNode() override;

  // Either watched entity going takes the node with it.
  void OnEntityDestroyed(CGdEntity* entity) override;
  CGdEntity* GetSecondEntity() const { return m_second; }

  // Below `parent`, playing from it to `second` (itself without one); a
  // duration other than 0 opens a window of that length now. An empty name
  // shows the dummy effect. Null without a parent. `fromSecondPose` plays
  // from the parent's second pose when it has one.
  static CVisFXNode* CreateAttached(CDrwNode* parent, CDrwNode* second, const std::string& file, float duration,
                                    bool fromSecondPose = false);
  // The same on the visual of the entity with that id.
  static CVisFXNode* CreateAttachedToEntity(const CVisManager& services, uint32_t entityId, CDrwNode* second,
                                            const std::string& file, float duration);
  // Effect name `kind` (1 or 2) of the spell of the figure's current job
  // chain, on the figure's visual towards `second`, watching only the
  // second entity (the figure's own goes with its visual). Nothing without
  // a second visual, for a visual that is no figure, another kind or an
  // empty name.
  static CVisFXNode* CreateFromCurrentSpell(uint32_t kind, CDrwNode* figure, CDrwNode* second, float duration);

 private:
  CGdEntity* m_first;
  CGdEntity* m_second;
  int32_t m_watchFirst;
  int32_t m_watchSecond;
};

class CVisSpellBuffFXNode : public CGdEntityListener, public CVisFxNodeBase {
 public:
  // Below the bearer visual, source and destination it, sized by it; no
  // sound.
  CVisSpellBuffFXNode(CGdEntity* spell, const std::string& file, IDrwRenderScene* scene, CDrwNode* bearer);
  ~CVisSpellBuffFXNode() override;

  void OnEntityDestroyed(CGdEntity* entity) override;
  CGdEntity* GetSpell() const { return m_spell; }

 private:
  CGdEntity* m_spell;
};
