#pragma once
// The one record through which handlers, materials and views set device
// state. Writes compare with what is held and mark only the groups that
// really change, so that the commit before each draw sends just those; shader
// constants are stored without comparing and widen the bank's dirty range.
// Codes are the display core's own (blend factors 0x1xx/0x3xx, operations
// 0x2xx, comparisons 0x4xx, address 0x5xx, filter 0x6xx, cull 0x7xx, sRGB
// write 0x8xx, write mask 0x9xx, fill 0xBxx); the device back end translates.

#include <cstdint>

inline constexpr uint32_t kDspStageCount = 16;
inline constexpr uint32_t kDspConstantRegisters = 256;

// Blend modes (768 + n): operation, source and destination of each.
enum EDspBlendMode : uint32_t {
  kDspBlendLeave = 768,
  kDspBlendLeave2 = 769,
  kDspBlendOff = 770,
  kDspBlendAdd = 771,
  kDspBlendAddAlpha = 772,
  kDspBlendAddInvDest = 773,
  kDspBlendSubtract = 774,
  kDspBlendSubtractAlpha = 775,
  kDspBlendMultiply = 776,
  kDspBlendMultiply2 = 777,
  kDspBlendOneSrcAlpha = 778,
  kDspBlendAlpha = 779,
  kDspBlendPremultiplied = 780,
  kDspBlendFactor = 781,
  kDspBlendMin = 782,
  kDspBlendMax = 783,
};

// Blend operations.
inline constexpr uint32_t kDspBlendOpLeave = 0x201;
inline constexpr uint32_t kDspBlendOpOff = 0x202;
inline constexpr uint32_t kDspBlendOpAdd = 0x203;
inline constexpr uint32_t kDspBlendOpSubtract = 0x204;
inline constexpr uint32_t kDspBlendOpRevSubtract = 0x205;
inline constexpr uint32_t kDspBlendOpMin = 0x206;
inline constexpr uint32_t kDspBlendOpMax = 0x207;
// Comparisons: 0x401 switches the test off.
inline constexpr uint32_t kDspCompareOff = 0x401;
inline constexpr uint32_t kDspCompareLessEqual = 0x408;

struct SDspSamplerStage {
  int32_t texture = -1;                           // texture-manager handle, -1 none
  uint32_t address[3] = {0x501, 0x501, 0x501};    // u, v, w
  uint32_t filter[3] = {0x602, 0x602, 0x601};     // minification, magnification, mip
  uint32_t maxAnisotropy = 0;
  float borderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class CDspRenderState {
 public:
  CDspRenderState() { Reset(); }
  virtual ~CDspRenderState() = default;

  // Every field back to its frame-start value, every group and stage marked
  // changed; the two stage counts stay.
  void Reset();

  // Blend group.
  void SetBlend(uint32_t operation, uint32_t source, uint32_t destination);
  void SetSeparateAlpha(bool on, uint32_t operation = kDspBlendOpOff, uint32_t source = 0x101,
                        uint32_t destination = 0x101);
  // A mode of the table; the "leave as is" modes store nothing.
  void SetBlendMode(uint32_t mode);
  void SetBlendFactorColor(const float color[4]);
  void SetColorWriteMask(uint32_t mask);  // 0x900 + channel bits
  void SetSrgbWrite(uint32_t code);       // 0x801 off, 0x802 on
  // Test group.
  void SetAlphaTest(uint32_t comparison, float reference);
  void SetDepth(uint32_t comparison, bool write);
  void SetCull(uint32_t code);
  // Constant banks: stored as given, the dirty range widened.
  void SetVertexConstants(uint32_t first, const float* data, uint32_t count);
  void SetPixelConstants(uint32_t first, const float* data, uint32_t count);
  // Stages.
  void SetTexture(uint32_t stage, int32_t handle);
  void SetAddress(uint32_t stage, uint32_t u, uint32_t v, uint32_t w);
  void SetFilter(uint32_t stage, uint32_t minification, uint32_t magnification, uint32_t mip);
  void SetMaxAnisotropy(uint32_t stage, uint32_t value);
  void SetBorderColor(uint32_t stage, const float color[4]);
  // Raster group.
  void SetDepthBias(float bias, float slopeScaled);
  void SetFill(uint32_t code);
  void SetLastPixel(bool on);
  void SetPointSprites(bool on);

  // Sets up a blend mode with an opacity x, alpha scale b and colour scale c;
  // the material colour and the second colour are changed in place. True when
  // the material colour must be used as set up.
  bool SetupBlend(uint32_t mode, float x, float b, float c, float material[4], float second[4]);

  // Blend group.
  uint32_t blendChanged;
  uint32_t separateAlpha;
  uint32_t sourceFactor;
  uint32_t destinationFactor;
  uint32_t sourceAlphaFactor;
  uint32_t destinationAlphaFactor;
  uint32_t blendOperation;
  uint32_t alphaBlendOperation;
  float blendFactorColor[4];
  uint32_t colorWriteMask;
  uint32_t srgbWrite;
  // Test group.
  uint32_t testChanged;
  uint32_t alphaComparison;
  float alphaReference;
  uint32_t depthComparison;
  uint32_t depthWrite;
  uint32_t cull;
  // Constant banks with their dirty ranges [first, end).
  float vertexConstants[kDspConstantRegisters][4];
  float pixelConstants[kDspConstantRegisters][4];
  uint32_t vertexFirst, vertexEnd;
  uint32_t pixelFirst, pixelEnd;
  // Stages.
  uint32_t changedStages;
  SDspSamplerStage stages[kDspStageCount];
  // Raster group.
  uint32_t rasterChanged;
  uint32_t lastPixel;
  float depthBias;
  float slopeScaledDepthBias;
  uint32_t fill;
  uint32_t pointSprites;
  // Stages the device has: texture-coordinate projection is set below the
  // first-run count only.
  uint32_t totalStageCount = kDspStageCount;
  uint32_t firstRunStageCount = kDspStageCount;

 private:
  static void WidenRange(uint32_t& first, uint32_t& end, uint32_t r, uint32_t n);
};

// ARGB word: each channel trunc(value x 255), 255 at and above.
uint32_t PackColor(const float color[4]);
void ScaleColor(float color[4], float factor);
