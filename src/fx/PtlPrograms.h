#pragma once
// The particle programs: the emitter's vertex programs in the current and
// the legacy format (ten lighting keys in models 1.1 and 2.0 each), the
// satellite's (models 1.1 and 2.0), and the sixteen pixel classes by blend
// family (A, B, P, M), colour texture (C) and soft fade (_S). The objects
// live from the first particle system to the last; their compiled variants
// are made on first use.

#include <cstdint>
#include <memory>

class CDspGeneratedPixelShader;
class CDspGeneratedShader;
class CDspGeneratedVertexShader;

// Register-map entries of the emitter programs (both formats; the legacy
// format has no emissive entries).
enum EPtlEmitterEntry : uint32_t {
  kPeWorldView, kPeProjection, kPeStartColor, kPeColorChange, kPeEmissiveStart, kPeEmissiveChange, kPeGeometry,
  kPePlayback, kPeColorRandom, kPePhaseRotation, kPeSize, kPeForceSpread, kPeWeight, kPeForce, kPeGravity,
  kPeSizeRandom, kPeRadiance, kPeSoft, kPeScreen, kPeTrail, kPeFrames, kPePalette, kPeAmbient, kPeDirectional,
  kPePoint, kPeLightCount, kPeEntryCount,
};
// Of the satellite program.
enum EPtlSatelliteEntry : uint32_t {
  kPsWorldView, kPsProjection, kPsStartColor, kPsEndColor, kPsGeometry, kPsOrbit, kPsPlayback, kPsColorRandom,
  kPsLuminanceRandom, kPsSize, kPsRotation, kPsSineSize, kPsWeight, kPsSoft, kPsScreen, kPsRadius, kPsSizeRandom,
  kPsTrail, kPsFrames, kPsEntryCount,
};
// Of the pixel classes.
enum EPtlPixelEntry : uint32_t { kPpMultiplier, kPpAddend, kPpTexture, kPpDepth, kPpEntryCount };

enum class EPtlProgram : uint32_t {
  kVsEmitter,
  kVsEmitterLegacy,
  kVsSatellite,
  kPsFirst,  // sixteen pixel classes from here, in the order of PixelClassName
  kCount = kPsFirst + 16,
};

// A fresh program object of the class, owned by the caller.
std::unique_ptr<CDspGeneratedShader> PtlCreateProgram(EPtlProgram program);

// The process-wide objects, counted by the particle systems.
class CPtlPrograms {
 public:
  static void AddUser();
  static void RemoveUser();
  // Null while no particle system exists.
  static CPtlPrograms* Get();

  CDspGeneratedVertexShader& Emitter(bool legacy) { return *(legacy ? m_emitterLegacy : m_emitter); }
  CDspGeneratedVertexShader& Satellite() { return *m_satellite; }
  CDspGeneratedPixelShader& Pixel(uint32_t index) { return *m_pixel[index]; }
  void ReleasePixelVariants();

  CPtlPrograms();
  ~CPtlPrograms();

 private:
  std::unique_ptr<CDspGeneratedVertexShader> m_emitter;
  std::unique_ptr<CDspGeneratedVertexShader> m_emitterLegacy;
  std::unique_ptr<CDspGeneratedVertexShader> m_satellite;
  std::unique_ptr<CDspGeneratedPixelShader> m_pixel[16];
};
