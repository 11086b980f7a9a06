#pragma once
// Lights of the scene graph: nodes that are never drawn (pass mask 0) but
// register their reach in the scene's object index, where the render list
// finds the ones near each entry and lets them add themselves to its draw
// record.

#include <cstdint>

#include "base/GeoBox.h"
#include "dsp/DspDrawParams.h"
#include "dsp/drw/DrwNode.h"

class CGeoSphere;

enum EDrwLightKind : uint32_t {
  kDrwLightPoint = 2,
};

class CDrwLightSource : public CDrwNode {
 public:
  // `box` is the reach in world space; with a link it keeps its size and is
  // centred on the world position of its centre. A node with a context
  // registers in the context's object index under the light selector.
  CDrwLightSource(const CGeoBox& box, IDrwRenderScene* context, CDrwNodeLink* link);
  // Copies the box and registers the copy in its own context.
  CDrwLightSource(const CDrwLightSource& source, IDrwRenderScene* context);
  ~CDrwLightSource() override;

  virtual void ApplyToDrawParams(SDspDrawParams& params) const = 0;
  virtual void GetBoundingSphere(CGeoSphere& out) const = 0;
  virtual void GetColour(float (&rgb)[3]) const = 0;

  uint32_t GetKind() const { return m_kind; }
  const CGeoBox& GetLightBox() const { return m_lightBox; }

 protected:
  uint32_t m_kind = 0;
  CGeoBox m_lightBox{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};

 private:
  void Register();
};

// A point light: a colour, range and intensity at a position.
class CDrwLightSourcePoint : public CDrwLightSource {
 public:
  static constexpr float kTag = 0.35f;

  // `light.unused` is not kept.
  CDrwLightSourcePoint(const SDspPointLight& light, IDrwRenderScene* context, CDrwNodeLink* link);
  CDrwLightSourcePoint(const CDrwLightSourcePoint& source, IDrwRenderScene* context);

  CDrwNode* Clone(IDrwRenderScene* context) const override;
  // Follows the node: the position (world with a parent, else local) moves
  // the light record and box; a linked light moves its index entry.
  void UpdateBoundingBox() override;
  void ApplyToDrawParams(SDspDrawParams& params) const override;
  void GetBoundingSphere(CGeoSphere& out) const override;
  void GetColour(float (&rgb)[3]) const override;

  const SDspPointLight& GetLight() const { return m_light; }
  float GetTag() const { return m_tag; }
  // The reach follows at the next bounds refresh.
  void SetRange(float range) { m_light.range = range; }
  void SetIntensity(float intensity) { m_light.intensity = intensity; }
  void SetColour(float r, float g, float b) {
    m_light.color[0] = r;
    m_light.color[1] = g;
    m_light.color[2] = b;
  }
  // The exponent the draw records carry (the tag).
  void SetExponent(float exponent) { m_tag = exponent; }

 private:
  float m_tag = kTag;
  SDspPointLight m_light;
};
