#pragma once
// The wind of the plants: a wind strength (0..1) and a direction given every
// frame become two small sets of 4 x 4 matrices every tree shares. The wind
// matrices bend branch, frond and leaf vertices (each vertex picks one and
// blends towards it by its weight); the leaf angle matrices turn the leaf
// cards towards the camera and let them rock. Motion is smoothed by small
// three-term controllers and disturbed by gusts and impulses drawn from the
// visual main's generator, so a view's wind never shares a sequence with
// the rest of the process. The matrix arrays keep their addresses for the
// life of the wind: draw nodes hold pointers to them.

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoVector3.h"

class CFastRandom;

// The caller's parameter record: 49 words used by index, words 0 (wind
// matrices) and 28 (leaf angle entries) integers, the others floats. "Low"
// and "high" pairs are interpolated by a strength s as (1 - s) low + s high.
struct SPlnWindParameters {
  static constexpr uint32_t kWords = 49;
  static constexpr uint32_t kMatrixCount = 0;
  static constexpr uint32_t kLeafAngleCount = 28;
  // Gain words of leaf entry j of set k reach 37 + word 28: more than 11
  // entries would read past the record.
  static constexpr uint32_t kMaxLeafAngleCount = 11;

  uint32_t words[kWords] = {};

  // The visual main's defaults.
  SPlnWindParameters();
  float Float(uint32_t i) const { return std::bit_cast<float>(words[i]); }
  uint32_t Int(uint32_t i) const { return words[i]; }
  void SetFloat(uint32_t i, float v) { words[i] = std::bit_cast<uint32_t>(v); }
  void SetInt(uint32_t i, uint32_t v) { words[i] = v; }
};

// A three-term controller moving its value towards a target.
struct CPlnWindController {
  float current = 0.0f;
  float target = 0.0f;
  float proportionalGain = 1.0f;
  float integralGain = 0.0f;
  float differenceGain = 0.0f;
  float lastOutput = 0.0f;
  float accumulatedError = 0.0f;
  float previousError = 0.0f;
  uint32_t started = 0;

  void Init() { *this = CPlnWindController(); }
  void SetGains(float p, float i, float d) {
    proportionalGain = p;
    integralGain = i;
    differenceGain = d;
  }
  // One step of t seconds; t of 0 or above 1 leaves the value as it is.
  float Update(float t);
};

class CPlnWind {
 public:
  virtual ~CPlnWind() = default;
  // Once a frame: the frame time, the wanted strength and direction; returns
  // the strength with the gust added.
  virtual float Advance(float frameTime, float strength, const CGeoVector3& direction) = 0;
  // Before the shadow-map and colour passes, with the camera's view direction.
  virtual void ComputeLeafAngleMatrices(const CGeoVector3& viewDirection) = 0;
  // The visual main's name for it: the sun's direction before the shadow
  // map, then each drawing view's own direction before that view's trees.
  void SetViewDirection(const CGeoVector3& direction) { ComputeLeafAngleMatrices(direction); }
  virtual uint32_t GetWindMatrixCount() const = 0;
  // 4 x 4 row-major matrices; the shaders multiply their rows with (x, y, z, 1).
  virtual const float* GetWindMatrices() const = 0;
  virtual uint32_t GetLeafAngleCount() const = 0;
  virtual const float* GetLeafAngleMatrices() const = 0;
};

class CPlnWindST final : public CPlnWind {
 public:
  static constexpr float kMaxStep = 0.0625f;

  // The record and the generator are the visual main's and outlive the wind.
  CPlnWindST(const SPlnWindParameters& parameters, CFastRandom& random);

  float Advance(float frameTime, float strength, const CGeoVector3& direction) override;
  void ComputeLeafAngleMatrices(const CGeoVector3& viewDirection) override;
  uint32_t GetWindMatrixCount() const override { return static_cast<uint32_t>(m_matrices.size()); }
  const float* GetWindMatrices() const override { return m_windMatrices.data(); }
  uint32_t GetLeafAngleCount() const override { return m_leafCount; }
  const float* GetLeafAngleMatrices() const override { return m_leafMatrices.data(); }

  struct SMatrixState {
    float matrix[16] = {};
    float bend = 0.0f;
    float direction = 0.0f;  // radians about the up axis
    CPlnWindController bendController;
    CPlnWindController directionController;
    CPlnWindController oscillation1;
    CPlnWindController oscillation2;
  };
  struct SLeafEntry {
    float value = 0.0f;  // degrees
    CPlnWindController controller;
  };

  const SMatrixState& GetMatrixState(uint32_t i) const { return m_matrices[i]; }
  const SLeafEntry& GetLeafEntry(uint32_t set, uint32_t j) const { return m_leaves[set][j]; }
  const CPlnWindController& GetGustController() const { return m_gust; }
  float GetStepTime() const { return m_stepTime; }
  float GetElapsedTime() const { return m_elapsed; }
  float GetGustEnd() const { return m_gustEnd; }

 private:
  float Draw();  // [0, 1)
  float Lerp(float s, uint32_t low, uint32_t high) const;

  const SPlnWindParameters& m_parameters;
  CFastRandom& m_random;
  std::vector<SMatrixState> m_matrices;
  std::vector<float> m_windMatrices;
  std::vector<SLeafEntry> m_leaves[2];
  uint32_t m_leafCount = 0;
  std::vector<float> m_leafMatrices;
  float m_elapsed = 0.0f;
  float m_gustyStrength = 0.0f;
  float m_matrixStrength = 0.0f;
  float m_leafStrength = 0.0f;
  float m_stepTime = 0.0f;
  bool m_firstFrame = true;
  float m_gustEnd = 0.0f;
  CPlnWindController m_gust;
};
