#pragma once
// The base of the two particle materials (emitter and satellite): the
// translucent back-to-front priority, the per-instance data whose primitive
// count limits the draw to the system's particles, the system's clock and
// playback curve, and the pixel stage: blend state and one of sixteen
// particle pixel programs by blend family, colour texture and soft fade.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/DspMaterial.h"

class CDspGeneratedShader;
class CDspGeneratedVertexShader;
class CDspRenderState;
class CDspStdTexture;
class CDspTexture;
class CGeoTransform;
class CPtlTrailHistory;
class CDspView;
struct SDspDrawParams;

class CPtlParticleSystem : public CDspMaterial {
 public:
  static constexpr uint32_t kPriority = 5376;
  static constexpr uint32_t kVertexFormat = 0x6A801;
  // The texture format code of 8-bit alpha textures.
  static constexpr uint32_t kAlphaOnlyFormat = 14;
  static constexpr int32_t kDefaultBlendMode = 5;
  static constexpr uint32_t kPixelClassCount = 16;

  class CDspMyMaterialDynamicData : public CDspMaterialDynamicData {
   public:
    CDspMyMaterialDynamicData() : CDspMaterialDynamicData(8, 0) {}
  };

  CPtlParticleSystem();
  ~CPtlParticleSystem() override;

  // Previous time = current time, current time = t.
  void SetTime(float t) {
    m_previousTime = m_time;
    m_time = t;
  }
  float GetTime() const { return m_time; }
  CDspMaterialDynamicData& GetMaterialData() { return m_data; }
  int32_t GetPrimitiveCount() const { return m_data.primitiveCount; }

  // The emission phase shared by a system's particles (x = t x speed factor).
  static float EvaluatePlaybackCurve(int32_t mode, float x);
  // The engine blend code of a blend mode 0-7 (0 opaque, 770).
  static uint32_t BlendCodeOf(int32_t blendMode);
  // Index of the pixel class (PA, PB, PP, PM, then C, then _S), -1 for blend
  // mode 0, which binds no pixel stage.
  static int32_t PixelClassOf(int32_t blendMode, bool colorTexture, bool soft);
  static const char* PixelClassName(uint32_t index);
  // Blend modes outside 1-7 draw as mode 5 ("blend"); true when the mode
  // had to be replaced.
  static bool SanitiseBlendMode(int32_t& blendMode);

  // Blend state, pixel program, its texture(s) and constants. False when
  // the class has no program on the device (the draw is then skipped).
  bool ApplyBlendAndPixelShader(int32_t blendMode, float glowAlpha, const CDspTexture* texture, CDspView* view,
                                const SDspDrawParams& params, bool noSoft);
  // The start of every particle draw: activates the vertex class for the
  // draw's lights and sets up the pixel stage; false (nothing drawn)
  // without the state cache or a program of either.
  bool BeginDraw(CDspGeneratedVertexShader& vs, int32_t blendMode, float glowAlpha, const CDspTexture* texture,
                 CDspView* view, const SDspDrawParams* params);
  // Releases the compiled pixel programs (the next system makes them again).
  static void ReleasePixelShaders();
  // The class bound by the last `ApplyBlendAndPixelShader` (-1 none).

 protected:
  CDspMyMaterialDynamicData m_data;
  float m_time = 0.0f;
  float m_previousTime = 0.0f;
};

// Process-wide display switch: soft particles fade where they meet the scene.
void PtlSetSoftParticles(bool on);

void PtlSet4(float out[4], float a, float b, float c, float d);
// A transform as three registers, one per column of its row-vector matrix.
void PtlTransformColumns(float out[3][4], const CGeoTransform& t);
void PtlMatrixColumns(float out[4][4], const float m[4][4]);
// A particle texture with sampler states of its own: linear filtering, wrap.
void PtlLoadParticleTexture(std::unique_ptr<CDspStdTexture>& texture, const std::string& name);
// The four screen-mapping registers of soft particles for w x h pixels.
void PtlScreenMapping(float out[4][4], float width, float height);
// The trail points a draw uploads: the history reset when the time went
// back, the 48 newest positions relative to the world position (in the
// node's own axes with `toLocal`), then the current position pushed for t.
// 48 zero points without a history.
void PtlTrailPoints(CPtlTrailHistory* trail, float out[48][4], const CGeoTransform& world, bool toLocal, float t,
                    float previousTime);
// The soft-particle and screen-mapping constants, only on devices with
// pixel model 2.0.
void PtlSoftConstants(const CDspGeneratedShader& vs, const CDspView* view, const SDspDrawParams& params,
                      float hardness, uint32_t softEntry, uint32_t screenEntry);
// The frame's exposure E(gamma): its base raised to gamma (the base itself
// when the draw marks it final), times its scale.
float PtlExposure(const SDspDrawParams& params, float gamma);
// Alpha test off, depth test without writing, no culling, no sRGB writing.
void PtlDrawStates(CDspRenderState& state);
