#pragma once
// Everything the tree runtime would otherwise keep process-wide: the random
// generator with its tables, the spline cache, the camera and the camera-facing
// card, the switches, the list of master trees, the wind-matrix table, the
// kit lights, the flares' generator and the last-error text. The vegetation
// manager of a visual main owns one; every tree is made in one and must go
// before it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pln/TreeRT/BezierSpline.h"
#include "pln/TreeRT/TreeRandom.h"

class CTreeRT;

// The flares' generator: the C runtime's linear congruential shape (values
// 0 ... 32767), private to the context so that flares never depend on other
// users of a process-wide generator.
class CTreeFlareRandom {
 public:
  void Seed(uint32_t seed) { m_state = seed; }
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFFu);
  }

 private:
  uint32_t m_state = 1;
};

struct STreeKitLight {
  bool enabled = false;
  std::array<float, 16> values{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0};
};

class CTreeRTContext {
 public:
  explicit CTreeRTContext(CTreeRandom::ClockSource clock = {});
  ~CTreeRTContext();
  CTreeRTContext(const CTreeRTContext&) = delete;
  CTreeRTContext& operator=(const CTreeRTContext&) = delete;

  CTreeRandom& Random() { return m_random; }
  CBezierSplineCache& SplineCache() { return m_splines; }
  CTreeFlareRandom& FlareRandom() { return m_flares; }

  const std::string& GetLastErrorText() const { return m_lastError; }
  void SetLastErrorText(std::string text) { m_lastError = std::move(text); }

  // The wind matrices the geometry's matrix indices name: 16 floats each,
  // identities until resized.
  void ResizeWindMatrices(uint16_t count);
  uint16_t GetWindMatrixCount() const { return static_cast<uint16_t>(m_windMatrices.size() / 16); }
  const float* GetWindMatrix(size_t index) const { return &m_windMatrices[16 * index]; }
  float* GetWindMatrix(size_t index) { return &m_windMatrices[16 * index]; }

  const std::array<float, 12>& GetCameraFacingCard() const { return m_facingCard; }
  void ComputeCameraFacingCard(const float direction[3]);

  std::array<STreeKitLight, 8>& Lights() { return m_lights; }
  const std::array<STreeKitLight, 8>& Lights() const { return m_lights; }

  // Camera and switches of the drawing side.
  float cameraPosition[3] = {0, 0, 0};
  float cameraDirection[3] = {0.577f, 0.577f, 0.577f};
  float horizontalBillboardAlpha = 84.0f;
  bool fadeToBillboard = false;
  bool invertTextureT = false;

 private:
  friend class CTreeRT;
  CTreeRandom m_random;
  CBezierSplineCache m_splines;
  CTreeFlareRandom m_flares;
  std::string m_lastError;
  std::vector<float> m_windMatrices;
  std::array<float, 12> m_facingCard{0, 0.5f, 1, 0, -0.5f, 1, 0, -0.5f, 0, 0, 0.5f, 0};
  std::vector<CTreeRT*> m_masters;
  int m_liveCount = 0;
  std::array<STreeKitLight, 8> m_lights{};
};
