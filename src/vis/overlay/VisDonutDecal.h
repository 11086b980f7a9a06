#pragma once
// The selection ring of a figure, building or object. Its colour tells the
// ring's state. Figures and objects get a textured decal on the terrain of
// their size class, heroes and the avatar a slowly turning emblem decal,
// buildings and the rest a thin torus. It follows the owner's position, not
// its rotation, fades in and out and shows only while the donut switch is on.

#include <cstdint>
#include <memory>

#include "vis/node/VisOverlaySet.h"

class CDrwMeshNode;
class CDspMonoColorMaterial;
class CDspTexture;
class CGeoBox;
class CGdEntity;
class CTrnDecalNodeDynamic;
class CVisNotificationNode;

// What a ring looks like for its owner, worked out from the entity alone.
struct SVisDonutPlan {
  enum EShape : uint8_t {
    kShapeNone,    // an unowned hero: only the turning node
    kShapeGround,  // the size-class texture on the terrain
    kShapeEmblem,  // the hero or avatar emblem on the terrain
    kShapeRing,    // a torus mesh
  };
  EShape shape = kShapeRing;
  float size = 0.0f;          // diameter in world units
  uint32_t turning = 0;       // heroes and the avatar
  int32_t sizeClass = 0;      // ground decals: 1 to 4
  uint32_t avatarEmblem = 0;  // emblem decals: the avatar's (else the hero's)
  uint32_t workerBlue = 0;    // figure kind 5 starts blue
  float ringRadius = 0.0f;    // torus: the size cut to a whole number, halved
  int32_t ringSegments = 0;   // torus: size x pi within 20 to 50
};

// Figures: twice the radius (3.0 from 3.2 on); flying figures get a ring,
// heroes (kind 2) and the avatar (3) 1.2 times the size turning with an
// emblem when owned, the others a ground decal of their radius class.
SVisDonutPlan VisPlanFigureDonut(float cylinderRadius, uint32_t figureFlags, uint32_t task, uint32_t radiusClass,
                                 bool owned);
// Buildings: a ring of twice the record's decal size.
SVisDonutPlan VisPlanBuildingDonut(float decalSize);
// Anything else, by the owner's box: the larger horizontal extent rounded
// up; objects (3) and deposits (5) get a ground decal of half that class.
SVisDonutPlan VisPlanBoxDonut(uint32_t category, const CGeoBox& box);
// The plan of an owner's entity; without one nothing is drawn.
SVisDonutPlan VisPlanDonut(const CGdEntity* entity, const CGeoBox& ownerBox);
// The state colours (r, g, b); any unlisted state is white.
void VisDonutStateColor(uint32_t state, float out[3]);

class CVisDonutDecal : public CVisOverlayNode {
 public:
  static constexpr float kFadeSeconds = 0.15f;
  // One turn in twenty seconds.
  static constexpr float kTurnSpeed = 0.31415927f;
  static constexpr float kTubeRadius = 0.033f;
  static constexpr int32_t kTubeSides = 10;

  // A non-zero state; fades in over 0.15 s.
  CVisDonutDecal(CVisNotificationNode* owner, uint32_t state);
  ~CVisDonutDecal() override;

  // 0 fades out; any other recolours and fades in.
  void SetState(uint32_t state);
  void SetOverlayState(uint32_t state) override { SetState(state); }
  void SetColorByState(uint32_t state);
  // The colour to the ground decal, else to the ring's material.
  void ApplyColor();

  // Visible by the switch; the fade and the turn run either way.
  bool Update(CDspView* view) override;
  // Detaches; the owner deletes it.
  void OnFadedOut() override;

  const SVisDonutPlan& GetPlan() const { return m_plan; }
  float GetSize() const { return m_plan.size; }
  const float* GetColor() const { return m_color; }
  CTrnDecalNodeDynamic* GetGroundDecal() const { return m_groundDecal; }
  CDrwMeshNode* GetRing() const { return m_ring; }
  CDspMonoColorMaterial* GetRingMaterial() const { return m_ringMaterial.get(); }

 private:
  CTrnDecalNodeDynamic* MakeTerrainDecal(CDspTexture* texture);

  SVisDonutPlan m_plan;
  float m_color[3] = {1.0f, 0.0f, 1.0f};
  float m_emblemColor[3] = {1.0f, 0.0f, 1.0f};
  CTrnDecalNodeDynamic* m_groundDecal = nullptr;
  CTrnDecalNodeDynamic* m_emblemDecal = nullptr;
  std::unique_ptr<CDspMonoColorMaterial> m_ringMaterial;
  CDrwMeshNode* m_ring = nullptr;
  uint64_t m_lastUpdate = 0;
};
