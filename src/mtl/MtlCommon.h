#pragma once
// What the effect materials share: their maps loaded as the material record
// names them, scalars and colours taken by position (a missing entry keeps
// the default), the frame time, light colours in the square-root space of
// the model-1.x programs, and the rows of the view's camera and world.

#include <cstdint>
#include <string>

#include "dsp/DspMaterial.h"

class CDspGeneratedShader;
class CDspTexture;
class CDspView;
class CDspRenderStateDX9;
struct SDspDrawParams;

namespace mtl {

inline constexpr uint32_t kSamplerFilter = 2561, kSamplerAddress = 2565;
inline constexpr uint32_t kFilterLinear = 0x603;
inline constexpr uint32_t kAddressWrap = 0x501, kAddressClamp = 0x502, kAddressMirror = 0x504;
inline constexpr uint32_t kTextureSrgb = 0x200;
inline constexpr uint32_t kCullCcw = 0x703;
inline constexpr uint32_t kSrgbOff = 0x801, kSrgbOn = 0x802;

enum class EMapKind { kPlain, kCube };

// The texture of the record's key with linear filters and the address mode,
// null without one.
CDspTexture* LoadMap(const CDspMaterial& m, uint32_t key, uint32_t flags, uint32_t address,
                     EMapKind kind = EMapKind::kPlain);

// Entry `index` of the list as a float / RGB; false (output unchanged) past its end.
bool ScalarAt(const CDspMaterial& m, size_t index, float& out);
bool ColorAt(const CDspMaterial& m, size_t index, float rgb[3]);

// The frame timer's running time in seconds, 0 without a timer.
float FrameTime();
// The device's pixel-shader version, 0 without a display.
uint32_t PixelModel();
// Enabled display settings' water quality and feature bits; 0 without a display.
int32_t WaterQuality();
uint32_t Features();
// True when the display converts written colours (linear colour space).
bool LinearColorSpace();

CDspRenderStateDX9* State();

// Shadow mapping for the draw: both shadow bits enabled and a shadow map
// given; `filter` the enabled shadow filter mode.
bool ShadowMapping(const SDspDrawParams& params, int32_t& filter);
// Rows 0-3 of the draw's shadow matrix at vertex-map entries 4, 3, 2 and 5
// (the lit families' order: row 2, row 1, row 0, row 3 from entry 2 on).
void SetShadowRows(const CDspGeneratedShader& vs, const SDspDrawParams& params);

// Per channel square root of a non-negative colour (negatives read as 0).
void SqrtColor(const float in[3], float out[4]);
// Row `row` (0 x, 1 y, 2 z) of the view's camera-to-world rotation, times s, w 0.
void CameraRow(const CDspView* view, int row, float s, float out[4]);
// Row `row` of the view's current object-to-world rotation, times s, w 0.
void WorldRow(const CDspView* view, int row, float s, float out[4]);

}  // namespace mtl
