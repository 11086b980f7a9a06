#pragma once
// Node of the display scene graph: local and world transform, bounds of the
// node and its subtree, inherited opacity and fade, render flags and the
// owned children, each hanging below its parent through a link
// (DrwNodeLink.h). Drawable nodes derive from it and add their draw items to
// a render list from `Render`.

#include <cstdint>
#include <vector>

#include "base/BaseArray.h"
#include "base/GeoTransform.h"
#include "base/GeoTypes.h"
#include "base/GeoVector3.h"
#include "dsp/drw/DrwBounds.h"

class CDrwNodeLink;
class CDrwRenderList;
class CDspMaterial;
class CDspMaterialDynamicData;
class CDspView;
class CGeoRay;
class IDrwRenderScene;
struct SDspDrawParams;

enum EDrwNodeFlag : uint32_t {
  kDrwNodeEnabled = 0x1,          // offered to render lists, with its subtree
  kDrwNodeDrawable = 0x2,         // has its own render-list entry
  kDrwNodeSizeCulled = 0x4,       // screen-size and distance culling
  kDrwNodeFogHidden = 0x8,        // hidden below fog visibility 128
  kDrwNodeFogMayHide = 0x10,      // without it: visibility at least 80, never hidden below 32
  kDrwNodeDrawableClass = 0x20,   // set by the drawable classes
  kDrwNodeTerrainLit = 0x40,      // terrain lighting step
  kDrwNodeFogDarkened = 0x80,     // darkened by fog visibility, terrain shadow step
  kDrwNodeRayTestable = 0x100,    // with kDrwNodeEnabled: answers ray tests
  kDrwNodeDistanceFade = 0x200,   // opacity scaled by the list's fade factor
  kDrwNodeOwnDrawParams = 0x400,  // sets up its own draw parameters
  kDrwNodeSharesParent = 0x800,   // shares the parent entry's draw parameters
  kDrwNodeEntryLights = 0x1000,   // per-entry light sets
  kDrwNodeShadowMap = 0x10000,    // receives the shadow map
  kDrwNodeFrameMark = 0x1000000,  // cleared by every per-frame update
};
inline constexpr uint32_t kDrwNodeDefaultFlags = 0x13C5;
// Added by every drawable node class.
inline constexpr uint32_t kDrwNodeDrawableFlags = 0x10E2;

// Pass-mask bits: the shadow-map list (2) and the lists that only solid
// geometry draws into (shadow map, pass 8, depth 64).
inline constexpr uint32_t kDrwPassShadowMap = 0x2;
inline constexpr uint32_t kDrwPassesOfSolids = 0x4A;

// A world vector in a node's local axes: component i = row i of the world
// rotation · v / |row 0|², so lengths and directions do not depend on the
// node's scale.
inline CGeoVector3 DrwToLocal(const CGeoTransform& world, const CGeoVector3& v) {
  const float inv = 1.0f / world.rotation.Row(0).LengthSquared();
  return {world.rotation.Row(0).Dot(v) * inv, world.rotation.Row(1).Dot(v) * inv, world.rotation.Row(2).Dot(v) * inv};
}

class CDrwNode {
 public:
  // A null link makes a root, whose bounds are computed at once. The node
  // takes the link.
  CDrwNode(IDrwRenderScene* context, CDrwNodeLink* link);
  // Copies transforms, bounds, opacities, masks and flags; starts detached,
  // childless, fade 1 and frame 0 in `context`.
  CDrwNode(const CDrwNode& source, IDrwRenderScene* context);
  // Destroys the children (first remaining one each time), then detaches
  // from the parent.
  virtual ~CDrwNode();
  CDrwNode(const CDrwNode&) = delete;
  CDrwNode& operator=(const CDrwNode&) = delete;

  // Passed to `Clone`: the clone keeps this node's context.
  static IDrwRenderScene* OwnContext() { return reinterpret_cast<IDrwRenderScene*>(~uintptr_t(0)); }

  virtual CDrwNode* Clone(IDrwRenderScene* context) const;
  // Nearest hit among the children, none unless enabled and ray-testable.
  virtual bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const;
  // For nodes with kDrwNodeOwnDrawParams, in place of the standard setup;
  // `lights` is the list's light query buffer, free to use.
  virtual void SetupDrawParams(SDspDrawParams& params, std::vector<CDrwNode*>& lights);
  virtual void SetMaterialData(CDspMaterialDynamicData* data);
  // A material replacing those of every draw item.
  virtual void SetMaterial(CDspMaterial* material);
  virtual uint32_t Reserved6();
  virtual uint32_t Reserved7();
  // The node's own bounds from its world transform; the base: the point box
  // at its position as kinds 0 and 3.
  virtual void UpdateBoundingBox();
  virtual void Render(CDrwRenderList& list, float farDepth);
  // Per-frame update for the view being prepared; false only when the node
  // has destroyed itself.
  virtual bool Update(CDspView* view);

  // Attaches through `link` (null: detach), destroying the previous link,
  // and refreshes this subtree. The same link again changes nothing. A link
  // whose parent is missing, this node or one below it is a failed
  // assertion; going on deletes it and keeps the current parent.
  void SetParentLink(CDrwNodeLink* link);
  // Sets the local transform and refreshes the whole tree from the root.
  void SetLocalTransform(const CGeoTransform& local);
  // The same result for a node whose ancestors are current this frame (as
  // during the per-frame update, which runs parents first): their world
  // transforms cannot depend on this node, so only this subtree is refreshed
  // and the ancestors' bounds merged again, not the whole tree from the root.
  void SetLocalTransformBelowCurrent(const CGeoTransform& local);
  // World transforms and bounds of this subtree, parent before children;
  // returns this node's bounds.
  const CDrwBounds& UpdateWorldTransform();
  // The per-frame traversal at the display main's frame number; false when
  // the node destroyed itself.
  bool UpdateTree(CDspView* view);
  // The same at a given frame number: a node is updated once per frame.
  bool UpdateTree(CDspView* view, uint64_t frame);

  IDrwRenderScene* GetContext() const { return m_context; }
  CDrwNodeLink* GetParentLink() const { return m_link; }
  CDrwNode* GetParent() const;
  const CGeoTransform& GetLocalTransform() const { return m_local; }
  const CGeoTransform& GetWorldTransform() const { return m_world; }
  const CDrwBounds& GetBounds() const { return m_bounds; }
  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  void AddFlags(uint32_t flags) { m_flags |= flags; }
  void RemoveFlags(uint32_t flags) { m_flags &= ~flags; }
  // 0 to 3: bit 0 of the mode is drawable, bit 1 receives-shadow; other
  // modes change nothing.
  void SetDrawMode(int32_t mode);
  float GetOpacity() const { return m_opacity; }
  void SetOpacity(float opacity) { m_opacity = opacity; }
  float GetEffectiveOpacity() const { return m_effectiveOpacity; }
  float GetFadeFactor() const { return m_fade; }
  void SetFadeFactor(float fade) { m_fade = fade; }
  float GetEffectiveFadeFactor() const { return m_effectiveFade; }
  uint32_t GetPassMask() const { return m_passMask; }
  void SetPassMask(uint32_t mask) { m_passMask = mask; }
  uint32_t GetRenderClassMask() const { return m_renderClassMask; }
  void SetRenderClassMask(uint32_t mask) { m_renderClassMask = mask; }
  const CGeoVector3& GetProbeOffset() const { return m_probeOffset; }
  void SetProbeOffset(const CGeoVector3& offset) { m_probeOffset = offset; }
  const CBaseArray<CDrwNode*>& GetChildren() const { return m_children; }
  uint64_t GetLastUpdateFrame() const { return m_lastFrame; }

 protected:
  // World = the link's transform of the local one, or the local one.
  void ComputeWorldTransform();
  CDrwBounds& Bounds() { return m_bounds; }

 private:
  // Leaves the parent's array and destroys the link, without refreshing.
  void Detach();
  // False for no parent, this node or one below it.
  bool CanHangBelow(const CDrwNode* parent) const;

  IDrwRenderScene* m_context;
  CDrwNodeLink* m_link = nullptr;
  CGeoTransform m_local;
  CGeoTransform m_world;
  CDrwBounds m_bounds;
  float m_opacity = 1.0f;
  float m_effectiveOpacity = 1.0f;
  uint32_t m_passMask = ~0u;
  CGeoVector3 m_probeOffset;
  uint32_t m_renderClassMask = 1;
  uint32_t m_flags = kDrwNodeDefaultFlags;
  float m_fade = 1.0f;
  float m_effectiveFade = 1.0f;
  CBaseArray<CDrwNode*> m_children;
  uint64_t m_lastFrame = ~uint64_t(0);
};
