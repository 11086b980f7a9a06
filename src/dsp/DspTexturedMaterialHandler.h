#pragma once
// The handler of the textured material ("Textured"): interface and effect
// quads under the blend codes, premultiplied-alpha variants, channel views for
// tools, the sky dome and the star field. The display mode picks the
// programs, the blend code the blend state. The accumulation-blur modes
// (0x400-0x402) are the steps of the display main's glow blur; the warp modes
// (10, 11) read its accumulated image.

#include <cstdint>
#include <memory>

#include "dsp/DspStdMaterialHandlers.h"

struct SDspTexturedBlock;

class CDspTexturedMaterialHandler final : public CDspHandlerSingleton<CDspTexturedMaterialHandler> {
 public:
  // Binds the programs of the block's display mode, writes their parameters
  // and sets the states; answers the vertex components the programs read
  // (0 when a needed program has no variant for the device).
  uint32_t Render(CDspView* view, const SDspTexturedBlock& block, const SDspDrawParams& params);
  ~CDspTexturedMaterialHandler() override;

  // Texture-coordinate offsets of the four blur taps, set by the accumulation
  // blur before it draws.
  static inline float s_AccuBlurParameters[4][4] = {};
  // The sky colour at the elevations 0, 1/16, ..., 1 (RGBA), set by the sky
  // model; zeros until it runs.
  static inline float s_SkyGradient[17][4] = {};

 private:
  friend class CDspHandlerSingleton<CDspTexturedMaterialHandler>;
  CDspTexturedMaterialHandler();

  enum EPixel : uint32_t {
    kPsTextured,
    kPsPremultiplied,
    kPsPremultipliedPreFog,
    kPsPremultipliedPostAlpha,
    kPsInvPremultiplied,
    kPsShowAlpha,
    kPsShowBlue,
    kPsInterpolateBlueAlpha,
    kPsPlain,
    kPsSky,
    kPsStars,
    kPsWarpGradient,
    kPsWarp,
    kPsAccuBlur,
    kPsAccuBlurPM,
    kPsAccuBlurReturn,
    kPixelCount
  };
  enum EVertex : uint32_t { kVsTextured, kVsNoVertexColor, kVsSky, kVsStars, kVsAccuBlur, kVertexCount };
  std::unique_ptr<CDspGeneratedPixelShader> m_ps[kPixelCount];
  std::unique_ptr<CDspGeneratedVertexShader> m_vs[kVertexCount];
};

// Every program class of the textured handler, for tests that compile them
// all: made fresh, owned by the caller.
inline constexpr uint32_t kDspTexturedProgramCount = 21;
void DspCreateTexturedPrograms(std::unique_ptr<CDspGeneratedShader>* out, uint32_t& count);

// x^y for x > 0 through two 4096-entry tables (log2 of the leading mantissa
// bits, 2^f of the product's fraction); 0 for x <= 0. About 12 bits exact.
float DspFastPow(float x, float y);
