#pragma once
// Values shown as coloured regions laid side by side from the left edge
// over a black background (health and mana bars, production, loading).

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIWidget.h"

class CUIProgressBar : public CUIWidget {
 public:
  CUIProgressBar();
  CUIProgressBar(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIProgressBar(CUIWidget* parent, CXmlHandle& element);

  void Update() override;

  int32_t AddRegion();
  void SetRange(float minimum, float maximum);
  void GetRange(float& minimum, float& maximum) const {
    minimum = m_minimum;
    maximum = m_maximum;
  }
  void SetStep(float step) { m_stepValue = step; }
  float GetStep() const { return m_stepValue; }
  // Regions never reach past the right edge together, nor below the minimum.
  void SetPos(float value, int32_t region);
  float GetPos(int32_t region) const;
  void SetProgressBarColor(uint32_t color, int32_t region);
  void SetRegionTexture(const std::string& path, int32_t state, int32_t region);
  CUIWidget* GetRegionWidget(int32_t region) const;
  size_t GetRegionCount() const { return m_regions.size(); }
  void LayoutRegions();

 private:
  struct SRegion {
    CUIWidget* widget = nullptr;  // owned as a child
    float value = 0;
  };
  void Init();
  bool CheckRegion(int32_t region, const char* message) const;

  float m_minimum = 0;
  float m_maximum = 1.0f;
  float m_stepValue = 1.0f;
  std::vector<SRegion> m_regions;
};
