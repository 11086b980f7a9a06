#pragma once
// The button of the action bars: shows one action as an icon, runs it on the
// left press, greys it while it cannot run, brightens it under the mouse and
// sweeps a clock over it while the action waits for its cool-down. The icon
// colours are two colour transforms chosen per pixel by the clock texture.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/UIButton.h"

class CGUIAction;
class CGuiActionButtonMaterial;
class CDspTexture;

// A colour transform on a row vector: out_c = sum_r in_r M[r][c] + t_c.
struct SGUIColorTransform {
  std::array<float, 9> m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<float, 3> t = {0, 0, 0};
  float At(int r, int c) const { return m[static_cast<size_t>(r * 3 + c)]; }
  // This transform, then `next`.
  SGUIColorTransform Then(const SGUIColorTransform& next) const;
  // The transform applied to one colour.
  std::array<float, 3> Apply(const std::array<float, 3>& rgb) const;
  bool operator==(const SGUIColorTransform&) const = default;
};

SGUIColorTransform MakeBrightnessTransform(float amount, float contrast);
SGUIColorTransform MakeSaturationTransform(float saturation, const std::array<float, 3>& weights);
SGUIColorTransform MakeChannelTransform(float amount, const std::array<float, 3>& factors);

// The fixed looks of an action button.
struct SGUIActionButtonLooks {
  SGUIColorTransform identity;
  SGUIColorTransform hover;      // 1.5 × brightness
  SGUIColorTransform unusable;   // 0.6 × grey
  SGUIColorTransform cooldownLit;   // 0.75 × brightness
  SGUIColorTransform cooldownDark;  // 0.2 × grey
};
const SGUIActionButtonLooks& GetActionButtonLooks();

// The alpha of the 64 × 64 clock texture at (row, column): rising clockwise
// from 0 just right of 12 o'clock to 255 just left of it.
uint8_t GetActionButtonClockAlpha(uint32_t row, uint32_t column);

class CGUIActionButton : public CUIButton {
 public:
  static constexpr const char* kName = "GUIActionButton";
  static constexpr const char* kEmptyTexture = "base/gfx/ui/icon/actionbar_empty.tga";

  CGUIActionButton();
  CGUIActionButton(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CGUIActionButton(CUIWidget* parent, CXmlHandle& element);
  ~CGUIActionButton() override;

  void SetAction(CGUIAction* action);
  void ClearAction();
  CGUIAction* GetAction() const { return m_action; }

  void Update() override;
  // The icon goes through the button's material once the image is known;
  // an empty name is the empty slot's image.
  void SetTexture(const std::string& imageName, int32_t state) override;
  void RemoveTexture(int32_t state) override;
  // A portrait cell: the material takes the cell's texture as its icon.
  void SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state) override;
  CDspMaterial* GetTexture(SUIRect& textureRect, SUIRect& sourceRect) override;
  void Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) override;
  void GetDrawOffsets(SUIPoint& topLeft, SUIPoint& bottomRight) override;
  int32_t OnMouseEnter(const CUIMouseEvent* e) override;
  int32_t OnMouseLeave(const CUIMouseEvent* e) override;
  int32_t OnMouseDown(const CUIMouseEvent* e) override;

  // What the icon material draws: the first transform on the clockwise
  // `progress` fraction from 12 o'clock, the second on the rest.
  const SGUIColorTransform& GetFirstTransform() const { return m_first; }
  const SGUIColorTransform& GetSecondTransform() const { return m_second; }
  float GetProgress() const { return m_progress; }
  // Null until an icon texture is known.
  CGuiActionButtonMaterial* GetMaterial() const { return m_material.get(); }
  // The visual time in steps the cool-down is measured against; the visual
  // clock's unless a test sets one (negative: the clock again).
  void SetStepTimeOverride(float steps) { m_stepTimeOverride = steps; }

 private:
  void Init();
  float GetNow() const;
  // Points the material at the normal state's image (made on first use);
  // without a display texture behind the image there is none.
  void UpdateMaterial();
  void SyncMaterial();

  CGUIAction* m_action = nullptr;
  std::unique_ptr<CGuiActionButtonMaterial> m_material;
  SGUIColorTransform m_state;
  SGUIColorTransform m_hover;
  SGUIColorTransform m_first;
  SGUIColorTransform m_second;
  float m_progress = 1.0f;
  float m_stepTimeOverride = -1.0f;
};
