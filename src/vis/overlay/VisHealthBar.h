#pragma once
// The health bar above a figure or building: a black quad one unit wide and
// a coloured one, as wide as the health, shrinking towards the middle; green
// at full health through yellow to red. It faces the camera, is as wide as
// its owner is large, fades in and out, and draws only while the health-bar
// switch is on. The owner's overlay set holds it.

#include <cstdint>
#include <string>

#include "dsp/DspDynamicMesh.h"
#include "vis/node/VisOverlaySet.h"

class CDspMaterial;
class CGdEntity;
class CSkSkeletonPose;
class CVisNotificationNode;

// The bar colour of a health fraction (r, g, b).
void VisHealthBarColor(float health, float out[3]);
// 0xAARRGGBB of an opaque colour, each component times 255 with the
// fraction dropped.
uint32_t VisPackColor(const float rgb[3]);
// The width of a figure's bar: twice its radius, 3.0 from 3.2 on.
float VisFigureOverlayWidth(float cylinderRadius);
// The bar width of an entity: figures by their radius, buildings by their
// record, anything else 1.
float VisHealthBarWidth(const CGdEntity* entity);

class CVisHealthBar : public CVisOverlayNode {
 public:
  static constexpr float kFadeSeconds = 0.15f;
  static constexpr uint32_t kVertexCount = 8;
  static constexpr uint32_t kIndexCount = 12;

  // Follows the owner's translation, at the offset. The owner must exist.
  CVisHealthBar(CVisNotificationNode* owner, float health, float x, float y, float z);
  // Follows the translation of a bone of the owner's pose (figures: their
  // "HealthBar" link).
  CVisHealthBar(CVisNotificationNode* owner, const CSkSkeletonPose* pose, const std::string& bone, float health,
                float x, float y, float z);
  ~CVisHealthBar() override;

  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;
  // Once a visual frame while the switch is on: faces the camera, recolours
  // and fades; false once the fade-out ended and the owner deleted it.
  bool Update(CDspView* view) override;
  // Detaches; the owner deletes it.
  void OnFadedOut() override;

  void SetHealth(float health) { m_health = health; }
  float GetHealth() const { return m_health; }
  float GetScale() const { return m_scale; }
  const float* GetColor() const { return m_color; }
  CDspMaterial* GetMaterial() const { return m_material; }
  CDspStreamMesh<SDspVertex_XYZ_Diffuse_Tex1>& GetMesh() { return m_mesh; }

 private:
  void Setup(const CGeoVector3& offset);
  // Vertices 0-3 from the health and the colour.
  void WriteForeground();

  CDspMaterial* m_material = nullptr;
  float m_health;
  float m_color[3] = {1.0f, 0.0f, 1.0f};
  CDspStreamMesh<SDspVertex_XYZ_Diffuse_Tex1> m_mesh;
  float m_scale = 1.0f;
  uint64_t m_lastUpdate = 0;
};

// A bar for an owner's `CreateHealthBar`: at its overlay offset, following
// its overlay bone when it has a body pose and names one.
CVisHealthBar* VisCreateHealthBar(CVisNotificationNode& owner, float health);
