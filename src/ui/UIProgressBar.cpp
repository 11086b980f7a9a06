/*
 * Keeps a list of regions, each a child widget with a value, and turns the values into widths.
 * Init makes region 0, so a new bar can be used at once; AddRegion appends more. Setting a value
 * or the range lays all regions out again, and Update does so too, so that a changed bar size is
 * followed.
 */
#include "ui/UIProgressBar.h"

#include <algorithm>

#include "base/DbgAssert.h"
#include "base/XmlHandle.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueGreen = 0xFF00FF00;

}  // namespace

CUIProgressBar::CUIProgressBar() { Init(); }

CUIProgressBar::CUIProgressBar(const std::string& name, const std::u16string& text, const SUIRect& rect,
                               CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  Init();
}

CUIProgressBar::CUIProgressBar(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  // Creates region 0, which the colour and texture calls below need.
  Init();
  float red = 0, green = 255, blue = 0, alpha = 255;
  element.GetAttribute("prog_bg_red", red);
  element.GetAttribute("prog_bg_green", green);
  element.GetAttribute("prog_bg_blue", blue);
  element.GetAttribute("prog_bg_alpha", alpha);
  // Clamps before the cast: 300 gives 255, -5 gives 0 and 127.9 gives 127. The starting values
  // pack to 0xFF00FF00, the green of AddRegion.
  auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)); };
  SetProgressBarColor(channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue), 0);
  std::string texture;
  if (element.GetAttribute("prog_texture", texture)) SetRegionTexture(texture, 0, 0);
}

void CUIProgressBar::Init() {
  m_minimum = 0;
  m_maximum = 1.0f;
  m_stepValue = 1.0f;
  SetBackgroundColor(kOpaqueBlack);
  AddRegion();
  LayoutRegions();
}

// Returns the index for the other calls. The value starts at 0, and the width is right only after
// the next LayoutRegions.
int32_t CUIProgressBar::AddRegion() {
  auto* region = new CUIWidget("progress_region", u"", GetRect(), this);
  region->SetBackgroundColor(kOpaqueGreen);
  m_regions.push_back({region, 0});
  return static_cast<int32_t>(m_regions.size()) - 1;
}

void CUIProgressBar::SetRange(float minimum, float maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  LayoutRegions();
}

void CUIProgressBar::LayoutRegions() {
  const float range = m_maximum - m_minimum;
  // An empty range gives scale 0 instead of a division by zero. A bar 200 wide with range 0 to 100
  // has scale 2, so values 30 and 20 cover 0 to 60 and 60 to 100.
  const float scale = range == 0 ? 0 : GetRect().Width() / range;
  const float height = GetRect().Height();
  float x = 0;
  for (SRegion& r : m_regions) {
    const float w = (r.value - m_minimum) * scale;
    r.widget->SetRect({x, 0, x + w, height}, 0);
    x += w;
  }
}

bool CUIProgressBar::CheckRegion(int32_t region, const char* message) const {
  if (region >= 0 && static_cast<size_t>(region) < m_regions.size()) return true;
  BaseAssertMsg(".\\UIProgressBar", 0, "", message, region);
  return false;
}

void CUIProgressBar::SetPos(float value, int32_t region) {
  // A bad index is reported and then ignored rather than written past the list.
  if (!CheckRegion(region, "CUIProgressBar::SetPos(): Invalid region-index %d!")) return;
  float sum = 0;
  // Only regions to the left count. With a maximum of 1 and 0.5 before it, 0.7 would reach 1.2, so
  // 0.5 is stored.
  for (int32_t i = 0; i < region; ++i) sum += m_regions[static_cast<size_t>(i)].value;
  float& stored = m_regions[static_cast<size_t>(region)].value;
  if (sum + value > m_maximum) stored = m_maximum - sum;
  else if (sum + value < m_minimum) stored = m_minimum;
  else stored = value;
  LayoutRegions();
}

float CUIProgressBar::GetPos(int32_t region) const {
  if (!CheckRegion(region, "CUIProgressBar::GetPos(): Invalid region-index %d!")) return 0;
  return m_regions[static_cast<size_t>(region)].value;
}

void CUIProgressBar::SetProgressBarColor(uint32_t color, int32_t region) {
  if (!CheckRegion(region, "CUIProgressBar::SetProgressBarColor(): Invalid region-index %d!")) return;
  m_regions[static_cast<size_t>(region)].widget->SetBackgroundColor(color);
}

void CUIProgressBar::SetRegionTexture(const std::string& path, int32_t state, int32_t region) {
  if (!CheckRegion(region, "CUIProgressBar::SetRegionTexture(): Invalid region-index %d!")) return;
  m_regions[static_cast<size_t>(region)].widget->SetTexture(path, state);
}

// Gives null for a bad index without the report CheckRegion makes.
CUIWidget* CUIProgressBar::GetRegionWidget(int32_t region) const {
  return region >= 0 && static_cast<size_t>(region) < m_regions.size() ? m_regions[static_cast<size_t>(region)].widget
                                                                       : nullptr;
}

void CUIProgressBar::Update() {
  LayoutRegions();
  CUIWidget::Update();
}
