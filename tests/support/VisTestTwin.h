#pragma once
// A visual twin for the visual world's interface tests: a box around a point
// that answers ray tests against that box, stands in the scene's node tree
// (list 0) like the real twins and records the marks the interface gives it.

#include <cstdint>
#include <string>

#include "base/GeoRay.h"
#include "geo/TrnQuadTree.h"
#include "vis/base/VisInterfaceTwin.h"
#include "vis/base/VisManager.h"
#include "vis/node/VisNode.h"
#include "vis/scene/VisScene.h"

class CTestVisTwin : public CVisNode {
 public:
  CTestVisTwin(CVisScene& scene, const CGeoVector3& position, const CGeoVector3& halfExtent)
      : CVisNode(&scene, nullptr), m_scene(scene), m_half(halfExtent) {
    CGeoTransform local;
    local.translation = position;
    SetLocalTransform(local);
    m_scene.GetTree().AddItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
  }
  ~CTestVisTwin() override { m_scene.GetTree().RemoveItem(this, 0); }

  // A twin of the entity, registered with the visual manager (which owns it).
  static CTestVisTwin* Register(CVisScene& scene, const SGdEntityRef& ref, const CGeoVector3& position,
                                const CGeoVector3& halfExtent = CGeoVector3(0.5f, 1.0f, 0.5f)) {
    auto* twin = new CTestVisTwin(scene, position, halfExtent);
    CVisManager::Instance()->RegisterVisual(ref, twin);
    return twin;
  }

  void UpdateBoundingBox() override {
    const CGeoVector3& p = GetWorldTransform().translation;
    // Standing on the point: the box reaches from the ground up.
    const CGeoBox box(p.x - m_half.x, p.y, p.z - m_half.z, p.x + m_half.x, p.y + 2.0f * m_half.y, p.z + m_half.z);
    Bounds().Clear();
    Bounds().SetBox(kDrwBoundsDrawn, box);
    Bounds().SetBox(kDrwBoundsReference, box);
  }
  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float /*limit*/) const override {
    out = SGeoHit();
    if (!(GetFlags() & kDrwNodeEnabled)) return false;
    const SGeoHit hit = ray.IntersectBox(GetBounds().box[kDrwBoundsDrawn]);
    if (!hit.IsHit() || hit.GetT() < 0.0f || hit.GetT() > 1.0f) return false;
    out = hit;
    return true;
  }

  void SetDonutDecal(uint32_t state) override { donut = state; }
  void ShowHealthBar(uint32_t show) override { healthBar = show; }
  void ShowText(uint32_t /*ignored*/, const std::u16string& t, const CGeoVector3* offset,
                const uint32_t* colour) override {
    text = t;
    textOffset = offset ? *offset : CGeoVector3();
    textColour = colour ? *colour : 0u;
    textShown = true;
  }
  void RemoveText() override { textShown = false; }
  CGeoVector3 GetOverlayOffset() const override { return overlayOffset; }
  void ShowRallyPoint(uint32_t show) override { rally = show; }
  bool HasPickVolume() const override { return pickVolume; }

  uint32_t donut = 0;
  uint32_t healthBar = 0;
  uint32_t rally = 0;
  std::u16string text;
  CGeoVector3 textOffset;
  uint32_t textColour = 0;
  bool textShown = false;
  CGeoVector3 overlayOffset;
  bool pickVolume = true;

 private:
  CVisScene& m_scene;
  CGeoVector3 m_half;
};
