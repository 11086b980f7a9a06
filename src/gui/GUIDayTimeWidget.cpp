/*
 * Shows the game's time of day as a scrolling strip texture and as clock text in a tooltip.
 * Construction builds a display with a frame overlay inside it, then reads the textures from the
 * layout. After that each broadcast recomputes both from the trigger manager: the strip from its
 * day time as a fraction of a day, the text from the step count. The config listener only changes
 * the clock format.
 */
#include "gui/GUIDayTimeWidget.h"

#include <cmath>
#include <cstdio>

#include "base/StringConversion.h"
#include "base/XmlHandle.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "ui/UIDisplayServices.h"

namespace {

// A day is 24 hours of 600 steps, which makes 10 steps a minute. The start offset of 6000 steps
// puts step 0 at 10:00.
constexpr uint32_t kStepsPerDay = 14400;
constexpr uint32_t kDayStartStep = 6000;
constexpr uint32_t kStepsPerHour = 600;
constexpr float kStripLoadTime = 5.0f;
// The strip's samplers: its u runs past 0 and 1, so it wraps, filtered.
constexpr uint32_t kOwnSamplers = 1;
constexpr uint32_t kSamplerAddress = 2565;
constexpr uint32_t kAddressWrap = 0x501;
constexpr uint32_t kSamplerFilters = 2561;
constexpr uint32_t kFiltersLinear = 0x603;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr const char* kConfigTag = "CGUIDayTimeWidget::SetDefaultProperties()";

uint32_t StepOfDay() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  const uint32_t step = triggers ? triggers->GetCurrentStep() : 0;
  // Step 8400 gives 14400 and wraps to 0, which is midnight.
  return (step + kDayStartStep) % kStepsPerDay;
}

}  // namespace

CGUIDayTimeWidget::CGUIDayTimeWidget(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  // The children must exist before ReadLayout, which puts the textures on them without a null
  // check.
  SetDefaultProperties();
  ReadLayout(element);
}

CGUIDayTimeWidget::~CGUIDayTimeWidget() {
  // The display is a child and still exists at this point, so it lets go of the strip before the
  // texture is released.
  if (m_display) m_display->RemoveTexture(0);
  if (m_strip) {
    if (IUIDisplayServices* display = UIGetDisplayServices()) display->ReleaseTexture(m_strip);
  }
  if (CConfig* config = CConfig::Instance()) config->RemoveListener(this);
}

void CGUIDayTimeWidget::SetDefaultProperties() {
  const SUIRect& own = GetRect();
  m_display = new CUIWidget(kDisplayName, u"", SUIRect{5.0f, 5.0f, 126.0f, 21.0f}, nullptr);
  m_display->SetBackgroundColor(kWhite);
  AddChild(m_display);
  // Covers the whole day-time widget from inside the display.
  m_overlay = new CUIWidget(kOverlayName, u"", SUIRect{-5.0f, -5.0f, own.Width() - 5.0f, own.Height() - 5.0f}, nullptr);
  m_overlay->SetBackgroundColor(kWhite);
  m_display->AddChild(m_overlay);
  m_twentyFourHours = 1;
  if (CConfig* config = CConfig::Instance()) config->AddListener(this, kConfigTag);
}

void CGUIDayTimeWidget::ReadLayout(CXmlHandle& element) {
  std::string file;
  IUIDisplayServices* display = UIGetDisplayServices();
  if (element.GetAttribute("daytime_texture", file) && display) {
    m_strip = display->LoadTexture(file, kStripLoadTime);
    if (m_strip) {
      display->SetTextureOption(m_strip, kOwnSamplers);
      display->SetSamplerState(m_strip, kSamplerAddress, kAddressWrap);
      display->SetSamplerState(m_strip, kSamplerFilters, kFiltersLinear);
      m_display->SetTextureDirect(m_strip, SUIRect{0.0f, 1.0f, 1.0f, 0.0f}, 0);
    }
  }
  if (element.GetAttribute("frame_overlay_texture", file)) m_overlay->SetTexture(file, 0);
  UpdateStrip();
}

// Centres the visible part on the day time: 0.5 with 0.2 visible gives 0.4 to 0.6. fmod keeps the
// sign, so 0.05 gives -0.05 to 0.15, and 0.95 gives 0.85 to 1.05; wrap addressing draws both
// without a seam in the coordinates.
SUIRect CGUIDayTimeWidget::StripRect(float dayTime, float visible) {
  const float left = std::fmod(dayTime - visible * 0.5f, 1.0f);
  return SUIRect{left, 1.0f, left + visible, 0.0f};
}

void CGUIDayTimeWidget::UpdateStrip() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  m_dayTime = triggers ? triggers->GetDayTime() : static_cast<float>(kDayStartStep) / static_cast<float>(kStepsPerDay);
  // The window's width needs the strip's; without a strip the display keeps its plain look.
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!m_strip || !display) return;
  const SUITextureInfo info = display->GetTextureInfo(m_strip);
  // A width of 0 would be divided by below.
  if (info.width == 0) return;
  const SUIRect& window = m_display->GetRect();
  // The part of the strip that fits at its own scale: a window 121 wide over a strip 484 wide
  // shows 0.25 of it.
  const float visible = (window.right - window.left) / static_cast<float>(info.width);
  m_display->SetTextureRect(0, StripRect(m_dayTime, visible));
}

// Rounds down to the quarter hour. Step 8599 is hour 14, and 859 - 840 leaves minute 19, shown as
// 15: "14:15" with " h", or "02:15" with " pm".
std::u16string CGUIDayTimeWidget::FormatTime(uint32_t stepOfDay, bool twentyFourHours) {
  uint32_t hours = stepOfDay / kStepsPerHour;
  const uint32_t minutes = stepOfDay / 10 - hours * 60;
  const uint32_t shownMinutes = minutes / 15 * 15;
  const char* suffix = " h";
  if (!twentyFourHours) {
    // Noon counts as "am"; only 13:00 and later turn to "pm".
    suffix = hours > 12 ? " pm" : " am";
    if (hours > 12) hours -= 12;
  }
  char text[128];
  std::snprintf(text, sizeof(text),
                "<body><span style=\"text-align:center;color:#ffffffff\">%02u:%02u</span></body>%s", hours,
                shownMinutes, suffix);
  return Utf8ToWide(text);
}

void CGUIDayTimeWidget::UpdateTimeText() { m_overlay->SetTooltipText(FormatTime(StepOfDay(), m_twentyFourHours != 0)); }

void CGUIDayTimeWidget::OnBroadcast(void* data) {
  UpdateStrip();
  UpdateTimeText();
  CUIWidget::OnBroadcast(data);
}

void CGUIDayTimeWidget::OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) {
  // Only the flag changes here; the tooltip takes the new form at the next broadcast.
  if (section == "gui" && key == "time_24h_mode") m_twentyFourHours = value.intValue != 0 ? 1 : 0;
}
