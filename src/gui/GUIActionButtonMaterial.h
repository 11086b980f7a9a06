#pragma once
// The action button's icon material: two colour transforms on the icon,
// chosen per pixel by the shared clock texture (its alpha rises clockwise
// from 12 o'clock), so that a cool-down sweeps over the icon. The handler
// holds the programs and the clock texture, shared by every button.

#include <array>
#include <cstdint>
#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "gui/GUIActionButton.h"

class CDspStdTexture;
class CUIBatchRenderer;

// The display texture behind an interface image's material; null for none.
CDspTexture* GetImageTexture(CDspMaterial* material);
// An icon button's look: one quad through the material its GetTexture
// answers, moved by its draw offsets, then its text in the outline colour.
void DrawIconButton(CUIWidget& button, CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view,
                    const SUIRect& clip, uint32_t outlineColor);

// A colour transform in the form the pixel program evaluates:
// out_c = scales_c (saturation in_c + sum_r weights_r in_r) + translation_c.
// Exact for scaled saturation matrices (every transform of the buttons).
struct SGUISplitColorTransform {
  std::array<float, 3> weights{};
  float saturation = 0;
  std::array<float, 3> scales{};
  std::array<float, 3> translation{};
  // The split form applied to one colour.
  std::array<float, 3> Apply(const std::array<float, 3>& rgb) const;
};
SGUISplitColorTransform SplitColorTransform(const SGUIColorTransform& transform);

class CGuiActionButtonMaterial final : public CDspMaterial {
 public:
  // Position and two texture-coordinate pairs.
  static constexpr uint32_t kVertexFormat = 0x60001;

  // The second transform starts as the identity. The clock is the handler's
  // one texture, bound at each draw, so no button holds it past the handler.
  CGuiActionButtonMaterial(CDspTexture* icon, const SGUIColorTransform& first, float progress);

  void SetFirstTransform(const SGUIColorTransform& transform) { m_first = transform; }
  void SetSecondTransform(const SGUIColorTransform& transform) { m_second = transform; }
  const SGUIColorTransform& GetFirstTransform() const { return m_first; }
  const SGUIColorTransform& GetSecondTransform() const { return m_second; }

  // The six pixel constants c0-c5 of a draw: the second transform's split in
  // c0-c2, the first's in c3-c5, c5.w the progress less 0.5. Weights and
  // scales carry 0.7071 each and translations 0.5, which the program's
  // doubling undoes.
  void GetPixelConstants(float out[6][4]) const;

  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlActionButton; }

  CDspTexture* iconTexture = nullptr;  // not owned
  float progress = 0.0f;  // 0-1: the clockwise share from 12 o'clock under the first transform

 private:
  SGUIColorTransform m_first;
  SGUIColorTransform m_second;
};

class CGuiActionButtonMaterialHandler final : public CDspHandlerSingleton<CGuiActionButtonMaterialHandler> {
 public:
  static constexpr uint32_t kClockSize = 64;

  ~CGuiActionButtonMaterialHandler() override;
  // Binds the programs, the icon and clock textures and the constants, sets
  // the states; answers the material's vertex format (0: nothing drawn).
  uint32_t Render(const CGuiActionButtonMaterial& material);
  // Writes the clock's texels (after a device reset too).
  void CreateResources() override;

 private:
  friend class CDspHandlerSingleton<CGuiActionButtonMaterialHandler>;
  CGuiActionButtonMaterialHandler();

  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
  std::unique_ptr<CDspStdTexture> m_clock;
};
