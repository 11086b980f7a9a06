/*
 * Answers the renderer's lighting and visibility queries from two objects it does not own, the
 * terrain and the atmosphere, and computes sun occlusion and ground bounce itself. Either pointer
 * may be null; a query then returns a neutral value or leaves its outputs as they were.
 */
#include "trn/TrnRenderScene.h"

#include <algorithm>
#include <cmath>

#include "base/GeoBox.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnData.h"
#include "trn/TrnMain.h"
#include "trn/TrnSunShadowMap.h"

bool CTrnRenderScene::HasFogOfWar() const { return m_terrain && m_terrain->GetCoverageMap().GetWidth() > 0; }

uint32_t CTrnRenderScene::GetFogOfWarVisibility(const CGeoVector3& point) const {
  return m_terrain ? m_terrain->GetCoverageMap().GetVisibility(point) : 255;
}

bool CTrnRenderScene::HasTerrain() const { return m_terrain && m_terrain->GetData() && m_terrain->GetSunShadowMap(); }

// A box 4 high on ground 10 has its middle at 12: a shadow height up to 11 returns 1, one above 13
// returns 0, and 12 gives f = 0.5 and so 0.25. A box of zero height takes one of the first two
// branches, so the division is not reached.
float CTrnRenderScene::SunFactor(const CGeoBox& box, float ground, float shadowHeight) {
  const float h = box.max.y - box.min.y;
  const float mid = ground + h / 2.0f;
  const float s = mid - shadowHeight;
  // An infinite or NaN height counts as fully lit.
  if (!std::isfinite(s)) return 1.0f;
  float f;
  if (s < -h / 4.0f) {
    f = 0.0f;
  } else if (s >= h / 4.0f) {
    f = 1.0f;
  } else {
    f = s / (h / 2.0f) + 0.5f;
  }
  return f * f;
}

float CTrnRenderScene::GetTerrainOcclusion(const CGeoBox& box) const {
  if (!HasTerrain()) return 1.0f;
  const CGeoVector3 centre = box.GetCenter();
  const float surface = m_terrain->GetData()->GetHeightField().GetHeightAtWorld(centre);
  // The ground under the entry, inside its box and not below its middle.
  const float ground = std::max(std::clamp(surface, box.min.y, std::max(box.min.y, box.max.y)), centre.y);
  // For a box from 0 to 4, surfaces of 1, 3 and 9 give a ground of 2, 3 and 4.
  return SunFactor(box, ground, m_terrain->GetSunShadowMap()->GetShadowHeight(centre));
}

void CTrnRenderScene::ApplyTerrainShadow(const CGeoBox& box, float (&directional)[12]) const {
  const float* lights = GetDirectionalLights();
  if (!HasTerrain() || !lights) return;
  const CGeoVector3 centre = box.GetCenter();
  const CTrnHeightField& heights = m_terrain->GetData()->GetHeightField();
  const float light = m_terrain->GetSunShadowMap()->GetLight(centre);
  float ground[3];
  m_terrain->GetGroundColor(centre.x * heights.GetInvCellSizeX(), centre.z * heights.GetInvCellSizeY(), ground);
  // The clamp keeps a negative lights[1] from subtracting light. Elements 0 to 8 of the caller's
  // array stay untouched.
  const float k = std::max(lights[1], 0.0f) * light * kBounce;
  for (int c = 0; c < 3; ++c) directional[9 + c] = (lights[3 + c] + lights[6 + c]) * k * ground[c] * ground[c];
}

// The eight floats come from the terrain's own array, not from m_atmosphere; i = 5 lands in
// out[1][1].
void CTrnRenderScene::GetTerrainLightValues(float (&out)[2][4]) const {
  const float* atmosphere = m_terrain ? m_terrain->GetAtmosphere() : nullptr;
  for (int i = 0; i < 8; ++i) out[i / 4][i % 4] = atmosphere ? atmosphere[i] : 0.0f;
}

SDrwSkyLightSet CTrnRenderScene::GetSkyLightSet() const {
  SDrwSkyLightSet set;
  if (!m_atmosphere) return set;
  set.word = m_atmosphere->dayNight.ignoreHDRExponents;
  set.factor = m_atmosphere->exposure.visionScale;
  set.factor2a = m_atmosphere->exposure.exposureValue;
  set.factor2b = m_atmosphere->exposure.directModifier;
  return set;
}

void CTrnRenderScene::GetSkyLightColours(const CGeoVector3& relative, float (&tint)[3], float (&second)[3]) const {
  // Without an atmosphere both outputs keep the caller's values.
  if (!m_atmosphere) return;
  CGeoVector3 transmittance, inScatter;
  m_atmosphere->AerialPerspective(relative, transmittance, inScatter);
  for (int c = 0; c < 3; ++c) {
    tint[c] = transmittance[c];
    second[c] = inScatter[c];
  }
}
