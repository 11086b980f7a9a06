#pragma once
// The display core's own materials: the standard lit material of mesh files,
// three untextured colour materials, the textured material of interface and
// effect quads, the font material and the debug material. Each keeps a small
// parameter block and hands it with the draw to its material handler.

#include <cstdint>
#include <string>

#include "dsp/DspMaterial.h"

struct SDspStdMaterialBlock {
  CDspTexture* texture = nullptr;
  float diffuse[3] = {1, 0, 1};
  float specular[3] = {1, 0, 1};
  uint32_t alphaTest = 0;
  uint32_t cobweb = 0;
  bool ownsTexture = false;
};

struct SDspSingleColorBlock {
  uint32_t mode = 0;
  float diffuse[3] = {0, 0, 0};
  float second[3] = {0, 0, 0};
  float third[3] = {0, 0, 0};
  float alpha = 1.0f;
};

struct SDspMonoColorBlock {
  uint32_t mode = 0;
  float color[4] = {1, 0, 1, 1};
  uint32_t blend = 770;
};

struct SDspVertexColorBlock {
  uint32_t depth = 0;  // the handler chooses its depth state by whether it is 0
  uint32_t state = 0x703;
  uint32_t blend = 770;
  uint32_t extra = 0;
};

struct SDspTexturedBlock {
  uint32_t blend = 770;
  CDspTexture* texture = nullptr;
  CDspTexture* secondTexture = nullptr;  // the sky mode's second layer, not owned
  uint8_t noDepthTest = 0;
  uint8_t disableDepthWrite = 0;
  uint8_t useVertexColor = 1;
  float color1[3] = {1, 1, 1};
  float color2[3] = {1, 1, 1};
  uint8_t byte1 = 0;
  float alphaRef = 0.0f;
  float factor = 1.0f;  // colour 1's alpha
  float glow = 0.0f;
  uint32_t displayMode = 0;  // 0 default, 1 premultiplied alpha; the post effects' modes beyond
  uint32_t word2 = 0;
  bool pendingConversion = false;
  bool ownsTexture = false;
};

struct SDspFontBlock {
  CDspTexture* glyphs = nullptr;  // the font's glyph page, not owned
};

struct SDspDebugBlock {
  uint32_t mode = 3;
  uint32_t word = 0;
};

// What the standard materials hand their blocks to: the standard handlers,
// unless others are installed (not owned; tests record through this).
class IDspStdMaterialHandlers {
 public:
  virtual ~IDspStdMaterialHandlers() = default;
  virtual uint32_t RenderStandard(CDspView* view, const SDspStdMaterialBlock& block, const SDspDrawParams* params,
                                  CDspMaterialDynamicData* data, uint32_t pass) = 0;
  virtual uint32_t RenderSingleColor(CDspView* view, const SDspSingleColorBlock& block, const SDspDrawParams* params,
                                     CDspMaterialDynamicData* data, uint32_t pass) = 0;
  virtual uint32_t RenderMonoColor(CDspView* view, const SDspMonoColorBlock& block, const SDspDrawParams* params,
                                   CDspMaterialDynamicData* data, uint32_t pass) = 0;
  virtual uint32_t RenderVertexColor(CDspView* view, const SDspVertexColorBlock& block, const SDspDrawParams* params,
                                     CDspMaterialDynamicData* data, uint32_t pass) = 0;
  virtual uint32_t RenderTextured(CDspView* view, const SDspTexturedBlock& block, const SDspDrawParams* params,
                                  CDspMaterialDynamicData* data, uint32_t pass) = 0;
  virtual uint32_t RenderFont(CDspView* view, const SDspFontBlock& block, const SDspDrawParams* params,
                              CDspMaterialDynamicData* data, uint32_t pass) = 0;
  virtual uint32_t RenderDebug(CDspView* view, const SDspDebugBlock& block, const SDspDrawParams* params,
                               CDspMaterialDynamicData* data, uint32_t pass) = 0;
};
void DspSetStdMaterialHandlers(IDspStdMaterialHandlers* handlers);
IDspStdMaterialHandlers* DspDefaultStdMaterialHandlers();

// A texture a material loads and owns: its own sampler states (state 2561 =
// 0x603, 2565 = 0x501).
CDspTexture* DspLoadMaterialTexture(const std::string& name, float detail, uint32_t flags);

class CDspStdMaterial final : public CDspMaterial {
 public:
  CDspStdMaterial(CDspTexture* texture, bool alphaTest);
  CDspStdMaterial(const std::string& fileName, bool alphaTest);
  explicit CDspStdMaterial(CBaseStreamInput& stream);
  ~CDspStdMaterial() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlStandard; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  SDspStdMaterialBlock block;
};

class CDspSingleColorMaterial final : public CDspMaterial {
 public:
  CDspSingleColorMaterial(const float color[3], uint8_t mode);
  CDspSingleColorMaterial(const float color[3], float alpha, uint8_t mode);
  explicit CDspSingleColorMaterial(CBaseStreamInput& stream);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlSingleColor; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  SDspSingleColorBlock block;
};

class CDspMonoColorMaterial final : public CDspMaterial {
 public:
  CDspMonoColorMaterial(const float color[3], uint32_t mode);
  explicit CDspMonoColorMaterial(CBaseStreamInput& stream);
  void SetMode(uint32_t mode) { block.mode = mode; }
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlMonoColor; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  SDspMonoColorBlock block;
};

class CDspVertexColorMaterial final : public CDspMaterial {
 public:
  CDspVertexColorMaterial(uint32_t depth, uint32_t blend);
  explicit CDspVertexColorMaterial(CBaseStreamInput& stream);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlVertexColor; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  SDspVertexColorBlock block;
};

class CDspTexturedMaterial final : public CDspMaterial {
 public:
  explicit CDspTexturedMaterial(const std::string& fileName);
  explicit CDspTexturedMaterial(CDspTexture* texture);
  explicit CDspTexturedMaterial(CBaseStreamInput& stream);
  ~CDspTexturedMaterial() override;
  // A priority of 1024 becomes 2048 for a reference above 0, and back.
  void SetAlphaTest(float reference);
  // Pass 0 sorts as opaque for 770 and back to front for any other mode.
  void SetBlendMode(uint32_t mode);
  // Takes over the look of another textured material: its texture (not
  // owned here), flags, priorities, alpha reference and settings block.
  void CopySettings(const CDspTexturedMaterial& source);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlTextured; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  SDspTexturedBlock block;
};

class CDspFontMaterial final : public CDspMaterial {
 public:
  explicit CDspFontMaterial(CDspTexture* glyphs);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlFont; }
  SDspFontBlock block;
};

class CDspDebugMaterial final : public CDspMaterial {
 public:
  CDspDebugMaterial();
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlDebug; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  SDspDebugBlock block;
};

// The description of a standard material's type code; other codes stay empty.
void DspDescribeStdMaterial(CDspMaterialDesc& description, uint16_t code);
