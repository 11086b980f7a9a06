#pragma once
// The sun, the moon and 2048 stars of the visible sky, drawn around the
// camera: the caller's view carries the camera's rotation only, so that
// positions are directions on the unit sphere. The star sphere turns with
// the moon; a body near the horizon is lifted so that it stays visible.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/GeoMatrix.h"
#include "base/GeoVector3.h"

class CDspTexture;
class CDspTexturedMaterial;
class CDspView;
template <class V>
class CDspStreamMesh;

struct STrnStarVertex {
  static constexpr uint32_t kStride = 16;
  static constexpr uint32_t kFormat = 0x8002;  // four 16-bit coordinates, diffuse
  int16_t position[4] = {0, 0, 0, 0};
  uint8_t color[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  uint8_t reserved[4] = {0, 0, 0, 0};
};

struct STrnBodyVertex {
  static constexpr uint32_t kStride = 32;
  static constexpr uint32_t kFormat = 0x4020000;  // x, y, z, w floats, one coordinate pair
  float position[4] = {0, 0, 0, 1};
  float uv[2] = {0, 0};
  float reserved[2] = {0, 0};
};

struct STrnSkyBody {
  CGeoVector3 direction;
  CGeoVector3 radiance;
  float halfAngleTan = 0.0f;
  float inverseSolidAngle = 0.0f;
  float modifier = 1.0f;
  std::unique_ptr<CDspTexture> bodyTexture;
  float diameter = 0.0f;  // degrees
  float modifierSetting = 1.0f;
  std::string textureName;
};

struct STrnSkyStars {
  CGeoMatrix33 starRotation;
  float starsRadiance = 1.0f;
  float starsAzimuthOffset = 0.0f;    // degrees
  float starsElevationOffset = 0.0f;  // degrees
  std::unique_ptr<CDspTexture> starsTexture;
  std::string textureName;
};

class CTrnSkyDome {
 public:
  static constexpr uint32_t kStarCount = 2048;
  static constexpr uint32_t kSun = 0;
  static constexpr uint32_t kMoon = 1;

  CTrnSkyDome();
  ~CTrnSkyDome();
  CTrnSkyDome(const CTrnSkyDome&) = delete;
  CTrnSkyDome& operator=(const CTrnSkyDome&) = delete;

  // A body of `diameter` degrees with its texture (an empty name: none).
  void SetBody(uint32_t index, float diameter, float modifier, const std::string& textureFile);
  void SetStars(float radiance, float azimuthOffset, float elevationOffset, const std::string& textureFile);
  // The body's radiance: its ground light over its solid angle.
  void SetBodyLight(uint32_t index, const CGeoVector3& direction, const CGeoVector3& light);
  // Stars, then sun and moon, in views with a pass begun; scale brings
  // radiance to the display.
  void Draw(CDspView& view, float scale);

  STrnSkyBody& GetBody(uint32_t index) { return m_bodies[index]; }
  const STrnSkyBody& GetBody(uint32_t index) const { return m_bodies[index]; }
  const STrnStarVertex* GetStarVertices() const;
  // The four corners of a body's quad, lifted near the horizon; false when
  // the body is not drawn (no size).
  static bool BodyCorners(const CGeoVector3& direction, float halfAngleTan, CGeoVector3 (&corners)[4]);
  // The colour and glow alpha of a body in a view.
  static CGeoVector3 BodyColor(const STrnSkyBody& body, float scale);
  static float BodyGlow(const STrnSkyBody& body, float scale, const CDspView& view);
  static bool ViewGlows(const CDspView& view);
  // The world rotation of the star sphere: the moon's basis times the stars' own.
  CGeoMatrix33 StarTransform() const;
  CDspTexturedMaterial& GetMaterial() { return *m_material; }

 private:
  std::array<STrnSkyBody, 2> m_bodies;
  STrnSkyStars m_stars;
  std::unique_ptr<CDspStreamMesh<STrnBodyVertex>> m_bodyQuad;
  std::unique_ptr<CDspStreamMesh<STrnStarVertex>> m_starMesh;
  std::unique_ptr<CDspTexturedMaterial> m_material;
};
