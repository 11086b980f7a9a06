/*
 * Shows the options as three tabbed pages, lets the controls edit one shared set of values, and
 * writes that set to the configuration when OK is clicked or a reset is confirmed. Construction
 * binds the widgets, fills the drop-downs, reads the configuration and moves the controls to
 * match. From then on a selection is translated into m_values by StoreEntry and a slider by
 * OnSliderMoved, while EntryOfValue and ShowSlider translate the other way. ApplySettings must run
 * before the dialog reports its result, and a changed screen mode or shader limit also ends the
 * application.
 */
#include "gui/GUIDialogOptions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "base/BaseSystemInfo.h"
#include "base/Config.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogCmdSender.h"
#include "platform/window/Window.h"
#include "snd/SndMain.h"
#include "snd/SndVolumeControl.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"
#include "ui/UISlider.h"

namespace {

constexpr const char* kPrefix = "gui_dialog_options_";
constexpr uint32_t kEntryColour = 0xFFDCC09B;  // alpha 255, red 220, green 192, blue 155
constexpr float kEntryWidth = 120.0f;
constexpr float kEntryHeight = 20.0f;

constexpr const char* kApplication = "Application";
constexpr const char* kVisMain = "VisMain";
constexpr const char* kGui = "gui";
constexpr const char* kVisSound = "VisSound";

// The shader limit 1.1 as major x 256 + minor; 0 is no limit.
constexpr uint32_t kShader11 = 257;
// The behaviour option of a new avatar (its third-person attack mode).
constexpr int32_t kNewAvatarBehaviour = 3;

// The default memory source. The result is taken as a number of bytes, since BuildDropDown divides
// it by 1048576 to get MiB.
uint64_t SystemMemory() { return CBaseSystemInfo::Instance()->GetMemoryStatus(); }
// One pointer shared by all dialogs of the process. It is read while the drop-downs are built, so
// a replacement must be in place before a dialog is constructed; setting a null query brings
// SystemMemory back.
CGUIDialogOptions::FMemoryQuery g_memoryQuery = &SystemMemory;

// One option's drop-down: widget and label (after the dialog prefix), the
// entries' name prefix and their text tags; a text starting with '=' is
// shown as it stands.
struct SDropRow {
  // Looked up as kPrefix plus this name, so "game_zoomlevel_dropdown" stands for
  // "gui_dialog_options_game_zoomlevel_dropdown".
  const char* widget;
  // Null where no label is hidden together with its drop-down; BuildDropDown then leaves m_labels
  // empty for that option.
  const char* label;
  // The entry number, counted from 1, is appended to this. It may be null only in a row without
  // entries, because a std::string must not be built from a null pointer.
  const char* entryPrefix;
  // Filled from the front: the first null ends the list, and five entries fill it with no null at
  // all.
  const char* entries[5];
};

using D = CGUIDialogOptions;
constexpr const char* kOn = "PGDialogOptions_ON_Btn";
constexpr const char* kOff = "PGDialogOptions_OFF_Btn";
constexpr const char* kLow = "PGDialogOptions_LOW_Btn";
constexpr const char* kMedium = "PGDialogOptions_MEDIUM_Btn";
constexpr const char* kHigh = "PGDialogOptions_HIGH_Btn";
constexpr const char* kVeryHigh = "PGDialogOptions_VERYHIGH_Btn";

// Indexed by EDrop, so the rows must keep the order of that enum. The order inside a row matters
// as much: EntryOfValue and StoreEntry work with bare positions, and the on/off options count on
// "on" being entry 0 and "off" entry 1.
constexpr SDropRow kDropRows[D::kDropCount] = {
    {"game_avatarbehaviour_dropdown", nullptr, "gui_dialog_avatarbehaviour_entry_btn",
     {"PGDialogOptions3rdBehaveOpt1", "PGDialogOptions3rdBehaveOpt2", "PGDialogOptions3rdBehaveOpt3"}},
    {"game_invertyaxis_dropdown", nullptr, "gui_dialog_invertyaxis_entry_btn", {kOn, kOff}},
    {"game_flatshades_dropdown", nullptr, "gui_dialog_flatshades_entry_btn", {kOn, kOff}},
    {"game_borderscrolling_dropdown", nullptr, "gui_dialog_borderscroll_entry_btn", {kOn, kOff}},
    {"game_renderdigits_dropdown", nullptr, "gui_dialog_digits_entry_btn", {kOn, kOff}},
    {"game_zoomlevel_dropdown", nullptr, "gui_dialog_zoomlevel_entry_btn",
     {"PGDialogOptions_Zoomlevel1_Btn", "PGDialogOptions_Zoomlevel2_Btn"}},
    {"game_toggleperspective_dropdown", nullptr, "gui_dialog_toggleperspective_entry_btn",
     {"PGDialogOptions_PerspectiveMode1_Btn", "PGDialogOptions_PerspectiveMode2_Btn",
      "PGDialogOptions_PerspectiveMode3_Btn"}},
    {"game_difficulty_dropdown", nullptr, "gui_dialog_difficulty_entry_btn",
     {"PGSpCampaign_DifficultyEasy_Btn", "PGSpCampaign_DifficultyNormal_Btn", "PGSpCampaign_DifficultyHard_Btn",
      "PGSpCampaign_DifficultyVeryHard_Btn"}},
    {"game_healthbars_dropdown", nullptr, nullptr, {}},
    {"graphics_shadowoptions_dropdown", "graphics_shadowoptions_label", "gui_dialog_shadowquality_entry_btn",
     {kOff, kLow, kMedium, kHigh, kVeryHigh}},
    {"graphics_grassoptions_dropdown", "graphics_grassoptions_label", "gui_dialog_showgrass_entry_btn", {kOn, kOff}},
    {"graphics_textureoptions_dropdown", nullptr, "gui_dialog_texturequality_entry_btn", {kLow, kHigh, kVeryHigh}},
    {"graphics_anisotropyoptions_dropdown", nullptr, "gui_dialog_anisotropicfilter_entry_btn",
     {kOff, "=2x", "=4x", "=8x", "=16x"}},
    {"graphics_rangeofsight_dropdown", nullptr, "gui_dialog_rangeofsight_entry_btn", {kMedium, kHigh, kVeryHigh}},
    {"graphics_shaderoptions_dropdown", nullptr, "gui_dialog_shader_entry_btn", {"=1.1", "PGDialogOptions_MAXIMUM_Btn"}},
    {"graphics_wateroptions_dropdown", "graphics_wateroptions_label", "gui_dialog_water_entry_btn",
     {"PGDialogOptions_NORMAL_Btn", kMedium, kHigh}},
    {"graphics_glowoptions_dropdown", "graphics_glowoptions_label", "gui_dialog_glow_entry_btn", {kOn, kOff}},
    {"graphics_skyboxoptions_dropdown", "graphics_skyboxoptions_label", "gui_dialog_sky_entry_btn", {kOn, kOff}},
    {"graphics_autoexposureoptions_dropdown", "graphics_autoexposureoptions_label",
     "gui_dialog_autoexposure_entry_btn", {kOn, kOff}},
    {"audio_soundprovider_dropdown", nullptr, "gui_dialog_soundprovider_entry_btn", {"=Miles"}},
    {"audio_acknowledgements_dropdown", nullptr, "gui_dialog_acknowledgements_entry_btn", {kOn, kOff}},
};

// Indexed by ESlider, as is kSliderCategory below; a new slider needs its place in both tables.
// The three zeros there belong to sliders that control no volume, and no code passes them on as a
// category.
constexpr const char* kSliderNames[D::kSliderCount] = {
    "game_mousespeed_slider",     "game_mousesensitivity_slider", "graphics_gamma_slider",
    "audio_musicoptions_slider",  "audio_effectoptions_slider",   "audio_speechoptions_slider",
    "audio_signaloptions_slider",
};
// The volume sliders' sound categories (music 4, 3D effects 2, speech 3, 2D effects 1).
constexpr uint32_t kSliderCategory[D::kSliderCount] = {0, 0, 0, kSndVolumeMusic, kSndVolumeFx3d, kSndVolumeSpeech,
                                                       kSndVolumeFx2d};

// Tabs, pages and default buttons share one index: 0 game, 1 graphics, 2 audio. BindWidgets and
// BindDefaultButtons rely on 1 being the graphics page.
constexpr const char* kTabNames[3] = {"gui_dialog_options_tab_game_button", "gui_dialog_options_tab_graphics_button",
                                      "gui_dialog_options_tab_audio_button"};
constexpr const char* kPageNames[3] = {"gui_dialog_options_game_widget", "gui_dialog_options_graphics_widget",
                                       "gui_dialog_options_audio_widget"};
constexpr const char* kDefaultNames[3] = {"gui_dialog_options_game_default_button",
                                          "gui_dialog_options_graphics_default_button",
                                          "gui_dialog_options_audio_default_button"};

// A slider position from the formulas' value: cut toward zero, and a value
// below the first step (or none at all) on the first step rather than
// wrapped round to the last.
uint32_t SliderPosition(double value) {
  // Written as a negated comparison so that NaN lands here too. A mouse speed of 10 gives about
  // 16.7 - 50 = -33.3 and so position 0, and a gamma of 0, whose logarithm is minus infinity, also
  // gives 0.
  if (!(value > 0.0)) return 0;
  // Converting a double outside the range of uint32_t is undefined in C++, so large values and
  // infinity are capped before the cast.
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

// 3 to the power (position x 2 x 0.01 - 1): 1/3 to 3 over the steps 0 to 100.
float GammaOfPosition(uint32_t p) {
  // Position 50 gives 3 to the power 0 = 1, the neutral gamma. ShowSlider holds the inverse
  // formula, so the two must change together.
  return static_cast<float>(std::pow(3.0, static_cast<double>(p) * 2.0 * 0.01 - 1.0));
}

// The sound system the desktop holds, if any.
CSndMain* DesktopSound() {
  // There may be no desktop at all; callers get null then, the same as for a desktop without
  // sound.
  const CUIDesktop* desktop = CUIDesktop::Instance();
  return desktop ? desktop->GetSound() : nullptr;
}

template <class T>
using OptionsClick = CBaseDelegateImpl2<T, CUIWidget*, const CUIMouseEvent*>;

}  // namespace

// ---- Resolution list helpers ---------------------------------------------------

int32_t CompareDisplayModes(const SDspDisplayMode& a, const SDspDisplayMode& b) {
  // Orders by width, then height, then refresh rate. The colour depth is left out, so two modes
  // that differ only in depth compare equal and count as duplicates.
  if (a.width != b.width) return a.width < b.width ? -1 : 1;
  if (a.height != b.height) return a.height < b.height ? -1 : 1;
  if (a.refreshRate != b.refreshRate) return a.refreshRate < b.refreshRate ? -1 : 1;
  return 0;
}

// The position in the returned list is also the entry's index in the resolution drop-down, so the
// list must not be reordered after the entries are built.
std::vector<SDspDisplayMode> GUIAcceptedDisplayModes(const std::vector<SDspDisplayMode>& modes) {
  std::vector<SDspDisplayMode> list;
  for (const SDspDisplayMode& m : modes) {
    // A mode has to pass all four limits. One reported with a refresh rate of 0 is dropped as
    // well, being below 48.
    if (m.width < 800 || m.height < 600 || m.refreshRate < 48 || m.bitsPerPixel < 32) continue;
    bool known = false;
    // The first of several equal modes is kept. The scan through the whole list is quadratic,
    // which is fine for the short lists that displays report.
    for (const SDspDisplayMode& k : list) known = known || CompareDisplayModes(k, m) == 0;
    if (!known) list.push_back(m);
  }
  // No two entries compare equal, so the order is the same for any sort.
  std::sort(list.begin(), list.end(),
            [](const SDspDisplayMode& a, const SDspDisplayMode& b) { return CompareDisplayModes(a, b) < 0; });
  return list;
}

// Builds texts such as "1920 × 1080 60Hz (16:9)". A mode that fits none of the ratios gets no
// bracket, but the space after "Hz" stays.
std::u16string GUIDisplayModeLabel(const SDspDisplayMode& m) {
  static constexpr uint32_t kRatios[][2] = {{4, 3}, {5, 4}, {16, 9}, {16, 10}, {21, 9}};
  const uint32_t* ratio = nullptr;
  for (const auto& r : kRatios) {
    // Integer division makes the test tolerant: 1366 x 768 is not exactly 16:9, yet 1366 / 16 and
    // 768 / 9 both give 85. The first match wins, so the order of kRatios decides if two would
    // fit.
    if (m.width / r[0] == m.height / r[1]) {
      ratio = r;
      break;
    }
  }
  // The digits are plain ASCII, so copying them char by char into UTF-16 is a correct conversion.
  const auto number = [](uint32_t v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
  };
  std::u16string label = number(m.width) + u" \u00D7 " + number(m.height) + u" " + number(m.refreshRate) + u"Hz ";
  if (ratio) label += u"(" + number(ratio[0]) + u":" + number(ratio[1]) + u")";
  return label;
}

// A height of 0 counts as not wide and avoids the division. 1280 x 1024 gives 1.25 and is not
// wide, 1280 x 800 gives 1.6 and is.
bool GUIIsWideScreenMode(uint32_t width, uint32_t height) {
  // The float 1.4 lies just below 1.4, so that exactly 7:5 counts as wide.
  return height != 0 && static_cast<double>(width) / static_cast<double>(height) > static_cast<double>(1.4f);
}

// ---- Construction ----------------------------------------------------------------

void CGUIDialogOptions::SetMemoryQuery(FMemoryQuery query) { g_memoryQuery = query ? query : &SystemMemory; }

// Differs from the next constructor only in the flag handed to the layout file; both delegate to
// the private one.
CGUIDialogOptions::CGUIDialogOptions(CUIWidget* parent, uint32_t inGame)
    : CGUIDialogOptions(parent, inGame, CUILayoutFile(kLayout, false, "GUI")) {}

// The last parameter only selects this overload. Its value is ignored, so passing 0 also loads the
// layout with the flag set.
CGUIDialogOptions::CGUIDialogOptions(CUIWidget* parent, uint32_t inGame, uint32_t /*wide*/)
    : CGUIDialogOptions(parent, inGame, CUILayoutFile(kLayout, true, "GUI")) {}

// The layout is a temporary of the delegating constructor and is gone once construction ends, so
// no reference to it may be kept. The base gets a null parent; the real one is kept in m_parent,
// for GetGameWidget.
CGUIDialogOptions::CGUIDialogOptions(CUIWidget* parent, uint32_t inGame, CUILayoutFile&& layout)
    : CUIDialog(nullptr, layout.Root()), m_parent(parent), m_inGame(inGame), m_config(CConfig::Instance()) {
  BindWidgets(layout);
}

CGUIDialogOptions::~CGUIDialogOptions() = default;

// Null outside a game, and also in a game if the parent is of another type. Callers test the
// result before they use it.
CGUIGameWidget* CGUIDialogOptions::GetGameWidget() const {
  return m_inGame ? dynamic_cast<CGUIGameWidget*>(m_parent) : nullptr;
}

// The order of the steps matters: all controls must be bound and have their delegates before
// ReadSettings moves them, and the hidden rows must be known before CloseUpRows runs.
void CGUIDialogOptions::BindWidgets(const CUILayoutFile& layout) {
  const std::string& path = layout.GetPath();
  UIRequireWidget(*this, path, "gui_dialog_options_ok_button")
      .SetRecord<kRecClick>(OptionsClick<CGUIDialogOptions>(this, &CGUIDialogOptions::OnOkClicked));
  UIRequireWidget(*this, path, kCloseButton)
      .SetRecord<kRecClick>(OptionsClick<CGUIDialogOptions>(this, &CGUIDialogOptions::OnCancelClicked));
  void (CGUIDialogOptions::*tabHandlers[3])(CUIWidget*, const CUIMouseEvent*) = {
      &CGUIDialogOptions::OnGameTabClicked, &CGUIDialogOptions::OnGraphicsTabClicked,
      &CGUIDialogOptions::OnAudioTabClicked};
  for (int i = 0; i < 3; ++i) {
    m_tabs[i] = &UIRequireWidget<CUIPushButton>(*this, path, kTabNames[i]);
    m_tabs[i]->SetRecord<kRecClick>(OptionsClick<CGUIDialogOptions>(this, tabHandlers[i]));
  }
  // State 0 marks the open page's tab and 1 the others, the same convention as in ShowPage.
  for (CUIPushButton* tab : m_tabs) tab->SetState(1);
  m_tabs[0]->SetState(0);
  for (int i = 0; i < 3; ++i) m_pages[i] = &UIRequireWidget(*this, path, kPageNames[i]);

  // Sets m_graphicsDefault, which CloseUpRows dereferences further down.
  BindDefaultButtons(layout);

  // The controls in the order of the pages.
  for (uint32_t d = 0; d < kDropCount; ++d) {
    if (d == kDropShadow) {
      for (ESlider s : {kSliderMouseSpeed, kSliderMouseSensitivity}) {
        m_sliders[s] = &UIRequireWidget<CUISlider>(*this, path, std::string(kPrefix) + kSliderNames[s]);
      }
    }
    // Fills m_modes and the resolution entries, both of which SelectCurrentResolution needs when
    // ReadSettings runs.
    if (d == kDropShader) BuildResolutionList(layout);
    if (d == kDropSoundProvider) m_sliders[kSliderGamma] = &UIRequireWidget<CUISlider>(
                                     *this, path, std::string(kPrefix) + kSliderNames[kSliderGamma]);
    if (d == kDropAcknowledgements) {
      for (ESlider s : {kSliderMusic, kSliderEffects, kSliderSpeech, kSliderSignal}) {
        m_sliders[s] = &UIRequireWidget<CUISlider>(*this, path, std::string(kPrefix) + kSliderNames[s]);
      }
    }
    BuildDropDown(layout, static_cast<EDrop>(d));
  }
  // Reaches through each slider pointer, so all of them must have been bound in the loop above; a
  // slider added to ESlider has to be bound there as well.
  for (CUISlider* slider : m_sliders) {
    slider->SetStepDelegate(
        CBaseDelegateImpl2<CGUIDialogOptions, CUISlider*, uint32_t>(this, &CGUIDialogOptions::OnSliderMoved));
  }

  // Visibility was settled by BuildDropDown, so the gaps are known now. The default button is
  // passed as the fixed widget and keeps its place.
  CloseUpRows(*m_pages[1], *m_graphicsDefault);

  // Also records the screen mode and shader limit found at opening, against which OnOkClicked
  // later compares.
  ReadSettings();

  ShowPage(0);

  // A new screen mode or shader limit takes a restart, as OnOkClicked shows, so a running game
  // does not offer them; the sky box list is locked with them. This must follow ReadSettings,
  // which in the other branch would overwrite the behaviour set here.
  if (m_inGame) {
    for (CUIWidget* w : {static_cast<CUIWidget*>(m_resolution), static_cast<CUIWidget*>(m_drops[kDropShader]),
                         static_cast<CUIWidget*>(m_drops[kDropSky])}) {
      w->SetEnabled(0);
    }
  } else {
    // Greyed outside a game, but not blank: a blank box reads as broken. They
    // show the difficulty the dialog holds outside a game and the behaviour
    // a new avatar starts with; nothing of them is sent without a game.
    m_values.avatarBehaviour = kNewAvatarBehaviour;
    // Difficulty 2 selects entry 1 (normal) and behaviour 3 selects entry 1. ReadSettings shows
    // these two lists only in a game, so they are filled here.
    for (EDrop d : {kDropDifficulty, kDropBehaviour}) {
      m_drops[d]->SetSelectedIndex(EntryOfValue(d));
      m_drops[d]->SetEnabled(0);
    }
  }
}

void CGUIDialogOptions::CloseUpRows(CUIWidget& page, const CUIWidget& fixed) {
  // The rows of the page, top to bottom: widgets whose heights overlap the
  // row's first one (a label and its drop-down or slider).
  std::vector<CUIWidget*> widgets;
  for (CUIWidget* w : page.GetChildren()) {
    // The fixed widget is kept out of the rows, so it neither moves nor lends its place to another
    // row.
    if (w != &fixed) widgets.push_back(w);
  }
  // Rows are formed by comparing each widget with the latest row only, which works just for
  // widgets sorted by their top edge. The stable sort keeps widgets with equal tops in child
  // order.
  std::stable_sort(widgets.begin(), widgets.end(),
                   [](const CUIWidget* a, const CUIWidget* b) { return a->GetRect().top < b->GetRect().top; });
  struct SRow {
    float top, bottom;
    std::vector<CUIWidget*> widgets;
    bool shown;
  };
  std::vector<SRow> rows;
  for (CUIWidget* w : widgets) {
    const SUIRect& r = w->GetRect();
    // Touching is not overlapping: a widget whose top equals the row's bottom starts a new row.
    if (rows.empty() || r.top >= rows.back().bottom) rows.push_back({r.top, r.bottom, {}, false});
    SRow& row = rows.back();
    // The row grows with its tallest widget, so a later widget that overlaps only that one still
    // joins the row.
    row.bottom = std::max(row.bottom, r.bottom);
    row.widgets.push_back(w);
    // One visible widget is enough to keep the whole row.
    row.shown = row.shown || w->IsVisible();
  }
  // The layout places every row at a fixed height: the rows the display
  // hides (and those never shown) would leave gaps, so the shown rows take
  // the layout's places in order.
  size_t slot = 0;
  for (const SRow& row : rows) {
    if (!row.shown) continue;
    // With rows at 10, 40 and 70 and the middle one hidden, the third takes slot 1 and shifts by
    // 40 - 70 = -30. The tops are copies taken before any move, so earlier shifts do not disturb
    // later ones, and slot never runs ahead of the current row.
    const float shift = rows[slot++].top - row.top;
    if (shift == 0) continue;
    for (CUIWidget* w : row.widgets) {
      // All widgets of the row move by the same amount, which keeps a label and its control
      // aligned even if their tops differ.
      SUIRect r = w->GetRect();
      r.top += shift;
      r.bottom += shift;
      w->SetRect(r, 0);
    }
  }
}

void CGUIDialogOptions::BindDefaultButtons(const CUILayoutFile& layout) {
  void (CGUIDialogOptions::*handlers[3])(CUIWidget*, const CUIMouseEvent*) = {
      &CGUIDialogOptions::OnGameDefaultClicked, &CGUIDialogOptions::OnGraphicsDefaultClicked,
      &CGUIDialogOptions::OnAudioDefaultClicked};
  for (int i = 0; i < 3; ++i) {
    CUIWidget& button = UIRequireWidget(*this, layout.GetPath(), kDefaultNames[i]);
    button.SetRecord<kRecClick>(OptionsClick<CGUIDialogOptions>(this, handlers[i]));
    // Kept because this button alone is needed again: CloseUpRows spares it and
    // OnGraphicsTabClicked enables or disables it.
    if (i == 1) m_graphicsDefault = &button;
  }
}

// Binds one drop-down, makes its entries from kDropRows and hides it where the display lacks the
// feature. No option value is read here; except for the sound provider, selecting is left to
// ReadSettings and the constructor.
void CGUIDialogOptions::BuildDropDown(const CUILayoutFile& layout, EDrop drop) {
  const SDropRow& row = kDropRows[drop];
  if (row.label) m_labels[drop] = &UIRequireWidget(*this, layout.GetPath(), std::string(kPrefix) + row.label);
  CUIDropDown& dropDown = UIRequireWidget<CUIDropDown>(*this, layout.GetPath(), std::string(kPrefix) + row.widget);
  m_drops[drop] = &dropDown;
  size_t count = 0;
  while (count < std::size(row.entries) && row.entries[count]) ++count;
  // The third texture quality needs more than 512 MiB of memory.
  if (drop == kDropTexture && g_memoryQuery() / 1048576u <= 512) count = 2;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = std::string(row.entryPrefix) + std::to_string(i + 1);
    const bool wideEntry = drop == kDropSoundProvider;
    auto* entry = new CUIButton(name, u"", SUIRect{0, 0, wideEntry ? 290.0f : kEntryWidth, kEntryHeight}, nullptr);
    entry->SetTextAlignHoriz(2, 0.0f);
    const char* text = row.entries[i];
    // The '=' only marks a literal text and is skipped, so "=4x" shows "4x". Other texts are keys
    // for the localization.
    if (text[0] == '=') entry->SetTextA(text + 1);
    else entry->SetText(GetLocalizedText(text));
    entry->SetFontColor(kEntryColour);
    dropDown.AddChild(entry);
  }
  // Set before any entry is selected, so that a selection made by code can reach OnOptionSelected
  // just like one made by the user.
  dropDown.SetSelectionDelegate(CBaseDelegateImpl2<CGUIDialogOptions, CUIDropDown*, const CUIWidget*>(
      this, &CGUIDialogOptions::OnOptionSelected));
  dropDown.SetTextAlignHoriz(3, 5.0f);

  // What the display offers, drop-down and label alike; some never show.
  const CDspBaseMain* display = GetDisplayDriver();
  // Without a display driver the choice falls to a default-made limits struct instead of a null
  // access.
  const SDspFeatureLimits limits = display ? display->GetFeatureLimits() : SDspFeatureLimits{};
  // -1 leaves the visibility as the layout set it; 0 and 1 override it for the drop-down and its
  // label.
  int32_t visible = -1;
  switch (drop) {
    case kDropShadow: visible = (limits.features >> 2) & 1; break;
    case kDropGrass: visible = (limits.features >> 9) & 1; break;
    case kDropSky: visible = (limits.features >> 8) & 1; break;
    case kDropAutoExposure: visible = (limits.features >> 7) & 1; break;
    case kDropWater: visible = limits.waterQuality != 0; break;
    case kDropHealthBars:
    case kDropGlow:
    case kDropSoundProvider: visible = 0; break;
    default: break;
  }
  if (visible >= 0) {
    dropDown.SetVisible(visible);
    if (m_labels[drop]) m_labels[drop]->SetVisible(visible);
  }
  // The list has a single entry and no stored setting, so it is selected once here and nowhere
  // else.
  if (drop == kDropSoundProvider) dropDown.SetSelectedIndex(0);
}

void CGUIDialogOptions::BuildResolutionList(const CUILayoutFile& layout) {
  m_resolution = &UIRequireWidget<CUIDropDown>(*this, layout.GetPath(), "gui_dialog_options_graphics_resolution_dropdown");
  // Emptied first, so that without a display driver the list stays empty rather than stale. The
  // selection code copes with an empty list.
  m_modes.clear();
  m_modes.shrink_to_fit();
  if (CDspBaseMain* display = GetDisplayDriver()) {
    const std::vector<SDspDisplayMode> all = display->GetDisplayModes(-1, 2);
    m_modes = GUIAcceptedDisplayModes(all);
  }
  // One entry for each mode, in the same order, so that a selected index leads straight back into
  // m_modes.
  for (size_t i = 0; i < m_modes.size(); ++i) {
    auto* entry = new CUIButton("gui_dialog_resolution_entry_btn" + std::to_string(i + 1), u"",
                                SUIRect{0, 0, kEntryWidth, kEntryHeight}, nullptr);
    entry->SetTextAlignHoriz(2, 0.0f);
    entry->SetFontColor(kEntryColour);
    entry->SetText(GUIDisplayModeLabel(m_modes[i]));
    m_resolution->AddChild(entry);
  }
  m_resolution->SetSelectionDelegate(CBaseDelegateImpl2<CGUIDialogOptions, CUIDropDown*, const CUIWidget*>(
      this, &CGUIDialogOptions::OnResolutionSelected));
  m_resolution->SetTextAlignHoriz(3, 5.0f);
}

// ---- Reading -----------------------------------------------------------------------

void CGUIDialogOptions::ReadSettings() {
  SOptionValues& v = m_values;
  CConfig& c = *m_config;
  // The values for a dialog without a game: normal difficulty and no avatar behaviour. A running
  // game replaces them where it can.
  v.difficulty = 2;
  v.avatarBehaviour = 0;
  if (CGUIGameWidget* game = GetGameWidget()) {
    if (const CGtGameSettings* settings = GetGdGameSettings()) v.difficulty = static_cast<int32_t>(settings->GetDifficulty());
    // A player without role-playing data has no avatar to set: 0, as without a player.
    const CGdPlayerBase* player = game->GetLocalPlayer();
    const IGdRPGRecord* rpg = player ? player->GetRPGData() : nullptr;
    if (rpg) v.avatarBehaviour = static_cast<int32_t>(rpg->GetAvatarThirdPersonAttackMode());
    // Decided here, from the behaviour the game reported. ShowDropDown may store another one when
    // it clears the selection, and this flag keeps that value from being sent.
    m_sendBehaviour = player != nullptr && v.avatarBehaviour != 0;
  }

  v.invertY = c.GetFloat(kGui, "Cam3rdInvertY", 1.0f);
  v.flatShades = c.GetInt(kVisMain, "OptionEnableFlatshades", 1);
  v.borderScrolling = c.GetInt(kGui, "BorderScrolling", 1);
  v.damageDigits = c.GetInt(kVisMain, "OptionRenderDigits", 0);
  v.zoomLevel = c.GetInt(kGui, "zoom_level_count_max", 0);
  v.perspective = c.GetUInt(kGui, "toggle_perspective_mode", 0);
  v.mouseSpeed = c.GetFloat(kGui, "CamMovementSpeed", 60.0f);
  v.mouseSensitivity = c.GetFloat(kGui, "CamRotationSpeed", 4.0f);
  v.shadowMap = c.GetInt(kVisMain, "OptionShadowMap", 1);
  v.shadowFilter = c.GetUInt(kVisMain, "OptionShadowMapFilter", 0);
  v.shadowObjects = c.GetInt(kVisMain, "OptionShadowObjects", 0);
  v.grass = c.GetInt(kVisMain, "OptionEnableGrass", 1);
  v.textureBias = c.GetFloat(kVisMain, "OptionTextureSizeBias", 1.0f);
  v.anisotropy = c.GetUInt(kVisMain, "OptionTerrainTextureAnisotropy", 8);
  v.sightRange = c.GetFloat(kVisMain, "FilterMaxDistance", 100.0f);
  v.screenWidth = c.GetUInt(kApplication, "ScreenWidth", 1024);
  v.screenHeight = c.GetUInt(kApplication, "ScreenHeight", 768);
  v.screenRefresh = c.GetUInt(kApplication, "ScreenRefresh", 0);
  // The mode the application runs in wins over a configured one it could not take.
  const SUIScreenMode running = UIGetScreenMode();
  // A running mode below 800 x 600, such as an unset 0 x 0, is not adopted. Otherwise the
  // configuration is corrected at once, so this change stays even if the dialog is cancelled.
  if ((running.width != v.screenWidth || running.height != v.screenHeight || running.refreshRate != v.screenRefresh) &&
      running.width >= 800 && running.height >= 600) {
    v.screenWidth = running.width;
    v.screenHeight = running.height;
    v.screenRefresh = running.refreshRate;
    c.SetUInt(kApplication, "ScreenWidth", v.screenWidth);
    c.SetUInt(kApplication, "ScreenHeight", v.screenHeight);
    c.SetUInt(kApplication, "ScreenRefresh", v.screenRefresh);
  }
  v.maxShader = c.GetUInt(kApplication, "MaxShader", 0);
  // Only "no limit" and 1.1 can be shown in the list. Another limit falls back to none, and in a
  // game the configuration keeps its entry until the settings are applied.
  if (v.maxShader != 0 && v.maxShader != kShader11) {
    v.maxShader = 0;
    if (!m_inGame) c.SetUInt(kApplication, "MaxShader", 0);
  }
  g_UseShaderModel2 = v.maxShader != kShader11;
  v.sky = c.GetInt(kVisMain, "OptionEnableSkydome", 1);
  v.glow = c.GetInt(kVisMain, "OptionEnableGlow", 1);
  v.autoExposure = c.GetInt(kVisMain, "OptionEnableAutoExposure", 1);
  v.water = c.GetUInt(kVisMain, "OptionWaterQuality", 2);
  v.gamma = c.GetFloat(kVisMain, "OptionGama", 1.0f);
  const auto volume = [&c](const char* key, float fallback) {
    const float read = c.GetFloat(kApplication, key, fallback);
    // NaN fails both comparisons and gets the fallback too. A stored 50, meant as a percentage, is
    // out of range and yields the fallback, not full volume.
    return read >= 0.0f && read <= 1.0f ? read : fallback;
  };
  v.music = volume("MusicVolume", 0.5f);
  v.effects = volume("Fx3dVolume", 0.2f);
  v.speech = volume("SpeechVolume", 0.5f);
  v.signal = volume("Fx2dVolume", 0.5f);
  v.acknowledgements = c.GetInt(kVisSound, "OptionAckEnable", 1);

  if (m_inGame) ShowDropDown(kDropBehaviour);
  // From here on the controls are moved to the values just read. EntryOfValue may correct an
  // unsupported value in m_values on the way.
  for (EDrop d : {kDropInvertY, kDropFlatShades, kDropBorderScrolling, kDropDigits, kDropZoom, kDropPerspective}) {
    ShowDropDown(d);
  }
  if (m_inGame) ShowDropDown(kDropDifficulty);
  ShowSlider(kSliderMouseSpeed);
  ShowSlider(kSliderMouseSensitivity);
  for (EDrop d : {kDropShadow, kDropGrass, kDropTexture, kDropAnisotropy, kDropSight}) ShowDropDown(d);
  SelectCurrentResolution();
  ShowDropDown(kDropShader);
  // Taken after the list was shown, so that a limit corrected on the way is not mistaken for a
  // change by the user when OK is clicked.
  v.openedShader = v.maxShader;
  for (EDrop d : {kDropWater, kDropGlow, kDropSky, kDropAutoExposure}) ShowDropDown(d);
  for (ESlider s : {kSliderGamma, kSliderMusic, kSliderEffects, kSliderSpeech, kSliderSignal}) ShowSlider(s);
  ShowDropDown(kDropAcknowledgements);
}

void CGUIDialogOptions::ShowDropDown(EDrop drop) {
  // As read: clearing the selection stores a behaviour of its own.
  const bool hasBehaviour = m_values.avatarBehaviour != 0;
  const int32_t entry = EntryOfValue(drop);
  // -2 clears the selection, while -1 leaves the drop-down as it is.
  if (entry == -2) m_drops[drop]->SetSelectedIndex(-1);
  else if (entry >= 0) m_drops[drop]->SetSelectedIndex(entry);
  if (drop == kDropBehaviour) m_drops[drop]->SetEnabled(hasBehaviour);
  if (drop == kDropDifficulty) {
    const CGtGameSettings* settings = GetGdGameSettings();
    // The difficulty can be changed only in a single-player game; without game settings it is
    // locked as well.
    m_drops[drop]->SetEnabled(settings && settings->GetGameMode() == kGdGameModeSingle);
  }
}

// The inverse of StoreEntry. Besides translating, it replaces some unsupported values in m_values
// by a supported one, so showing an option can change what is applied later.
int32_t CGUIDialogOptions::EntryOfValue(EDrop drop) {
  SOptionValues& v = m_values;
  const auto onOff = [](int32_t value) { return value == 0 ? 1 : 0; };
  switch (drop) {
    case kDropBehaviour:
      // The entries are not in the order of the values: values 2, 3 and 1 are entries 0, 1 and 2.
      // StoreEntry repeats this mapping.
      switch (v.avatarBehaviour) {
        case 0: return -2;
        case 2: return 0;
        case 3: return 1;
        case 1: return 2;
        default: return -1;
      }
    case kDropInvertY:
      // Exact comparison works because StoreEntry produces only -1 and 1, which a float holds
      // exactly. Other values become 1, not inverted.
      if (v.invertY == -1.0f) return 0;
      v.invertY = 1.0f;
      return 1;
    case kDropFlatShades: return onOff(v.flatShades);
    case kDropBorderScrolling: return onOff(v.borderScrolling);
    case kDropDigits: return onOff(v.damageDigits);
    case kDropZoom: return v.zoomLevel == 0 ? 0 : 1;
    case kDropPerspective:
      if (v.perspective > 2) v.perspective = 0;
      return static_cast<int32_t>(v.perspective);
    // Difficulties 1 to 4 are entries 0 to 3; a value outside that range leaves the selection
    // alone.
    case kDropDifficulty: return v.difficulty >= 1 && v.difficulty <= 4 ? v.difficulty - 1 : -1;
    case kDropShadow:
      // Three settings share one list: no shadow map is off, a map without object shadows is low,
      // and with them filter 0, 1 and 2 or more give medium, high and very high.
      if (v.shadowMap == 0) return 0;
      if (v.shadowObjects == 0) return 1;
      return v.shadowFilter < 1 ? 2 : v.shadowFilter < 2 ? 3 : 4;
    case kDropGrass: return onOff(v.grass);
    case kDropTexture:
      // The biases -2, -1 and 0 are entries 0, 1 and 2. Anything else, including NaN and the
      // default of 1, shows the middle entry.
      if (!(v.textureBias >= -2.0f && v.textureBias <= 0.0f)) {
        v.textureBias = 1.0f;
        return 1;
      }
      // The cast cuts off fractions: a bias of -0.5 gives 1.5 and so entry 1.
      return static_cast<int32_t>(v.textureBias + 2.0f);
    case kDropAnisotropy:
      // Powers of two from 2 to 16 are entries 1 to 4; other values show as off.
      switch (v.anisotropy) {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        case 16: return 4;
        default: return 0;
      }
    case kDropSight:
      if (v.sightRange == 150.0f) return 1;
      if (v.sightRange == 225.0f) return 2;
      v.sightRange = 100.0f;
      return 0;
    case kDropShader:
      if (v.maxShader == kShader11) return 0;
      v.maxShader = 0;
      return 1;
    case kDropWater:
      if (v.water > 2) v.water = 2;
      return static_cast<int32_t>(v.water);
    // The value plays no part here, and StoreEntry sets glow to 1 for either entry. The list
    // itself is hidden by BuildDropDown.
    case kDropGlow: return 1;
    case kDropSky: return onOff(v.sky);
    case kDropAutoExposure: return onOff(v.autoExposure);
    // Only 1 counts as on, whereas the onOff options take any value but 0 as on.
    case kDropAcknowledgements: return v.acknowledgements == 1 ? 0 : 1;
    case kDropHealthBars:
    case kDropSoundProvider:
    case kDropCount: break;
  }
  return -1;
}

// Called with the drop-down's current index, which is -1 when nothing is selected. Most options
// ignore that; the behaviour does not.
void CGUIDialogOptions::StoreEntry(EDrop drop, int32_t i) {
  SOptionValues& v = m_values;
  // Entry 0 is "on" and stores 1, any later entry stores 0, and no selection keeps the old value.
  const auto onOff = [i](int32_t& value) {
    if (i >= 0) value = i == 0 ? 1 : 0;
  };
  switch (drop) {
    // No selection ends in the last branch and stores 1. For that reason ShowDropDown notes
    // beforehand whether there was a behaviour.
    case kDropBehaviour: v.avatarBehaviour = i == 0 ? 2 : i == 1 ? 3 : 1; break;
    case kDropInvertY:
      if (i >= 0) v.invertY = i == 0 ? -1.0f : 1.0f;
      break;
    case kDropFlatShades: onOff(v.flatShades); break;
    case kDropBorderScrolling: onOff(v.borderScrolling); break;
    case kDropDigits: onOff(v.damageDigits); break;
    case kDropZoom:
      if (i >= 0) v.zoomLevel = i;
      break;
    case kDropPerspective:
      if (i >= 0) v.perspective = static_cast<uint32_t>(i);
      break;
    case kDropDifficulty:
      if (i >= 0) v.difficulty = i + 1;
      break;
    case kDropShadow:
      // Off clears only the map flag; the object and filter settings keep their last values.
      if (i == 0) {
        v.shadowMap = 0;
      } else if (i > 0) {
        v.shadowMap = 1;
        v.shadowObjects = i == 1 ? 0 : 1;
        // Entries 1 and 2 use filter 0, entry 3 uses 1 and entry 4 uses 2, matching the thresholds
        // in EntryOfValue.
        v.shadowFilter = i <= 2 ? 0 : static_cast<uint32_t>(i - 2);
      }
      break;
    case kDropGrass: onOff(v.grass); break;
    case kDropTexture:
      if (i >= 0) v.textureBias = static_cast<float>(i) - 2.0f;
      break;
    case kDropAnisotropy:
      // Entry 0 stores 1, which reads back as off; entry 3 stores 1 << 3 = 8.
      if (i >= 0) v.anisotropy = 1u << i;
      break;
    case kDropSight:
      if (i >= 0) v.sightRange = i == 0 ? 100.0f : i == 1 ? 150.0f : 225.0f;
      break;
    case kDropShader:
      if (i == 0) {
        v.maxShader = kShader11;
        g_UseShaderModel2 = false;
      } else if (i == 1) {
        v.maxShader = 0;
      }
      break;
    case kDropWater:
      if (i >= 0) v.water = static_cast<uint32_t>(i);
      break;
    case kDropGlow:
      if (i >= 0) v.glow = 1;
      break;
    case kDropSky: onOff(v.sky); break;
    case kDropAutoExposure: onOff(v.autoExposure); break;
    case kDropAcknowledgements: onOff(v.acknowledgements); break;
    case kDropHealthBars:
    case kDropSoundProvider:
    case kDropCount: break;
  }
}

// One handler serves the option lists and finds the option by comparing pointers. The resolution
// list has a handler of its own, as its entries stand for display modes.
void CGUIDialogOptions::OnOptionSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  for (uint32_t d = 0; d < kDropCount; ++d) {
    if (m_drops[d] == dropDown) StoreEntry(static_cast<EDrop>(d), dropDown->GetSelectedIndex());
  }
}

void CGUIDialogOptions::ShowSlider(ESlider slider) {
  const SOptionValues& v = m_values;
  double position = 0;
  switch (slider) {
    // Position 50 is the default speed of 60: 60 x 100 / 60 - 50 = 50. Speeds from 30 to 90 cover
    // positions 0 to 100, and those outside are limited by SliderPosition only at the lower end.
    case kSliderMouseSpeed: position = v.mouseSpeed * 100.0f * 0.016666668f - 50.0f; break;
    // The same scheme around the default of 4: a sensitivity of 2 gives position 0 and 6 gives
    // 100.
    case kSliderMouseSensitivity: position = v.mouseSensitivity * 100.0f * 0.25f - 50.0f; break;
    // The inverse of GammaOfPosition: gamma 1/3, 1 and 3 give 0, 50 and 100.
    case kSliderGamma: position = 50.0 * (std::log(static_cast<double>(v.gamma)) / std::log(3.0) + 1.0); break;
    case kSliderMusic: position = v.music * 100.0f; break;
    case kSliderEffects: position = v.effects * 100.0f; break;
    case kSliderSpeech: position = v.speech * 100.0f; break;
    case kSliderSignal: position = v.signal * 100.0f; break;
    case kSliderCount: break;
  }
  m_sliders[slider]->SetPos(SliderPosition(position));
}

void CGUIDialogOptions::OnSliderMoved(CUISlider* slider, uint32_t position) {
  SOptionValues& v = m_values;
  const float p = static_cast<float>(position);
  // Each position is worth 0.6, so 0 gives 30 and 100 gives 90, matching ShowSlider.
  if (slider == m_sliders[kSliderMouseSpeed]) v.mouseSpeed = 60.0f + (p - 50.0f) * 0.6f;
  if (slider == m_sliders[kSliderMouseSensitivity]) v.mouseSensitivity = 4.0f + (p - 50.0f) * 0.04f;
  if (slider == m_sliders[kSliderGamma]) {
    v.gamma = GammaOfPosition(position);
    // Gamma takes effect while the slider moves, so the user can judge the picture before clicking
    // OK.
    if (CDspBaseMain* display = GetDisplayDriver()) display->SetGamma(v.gamma);
  }
  // Has to stay in the order of the slider enum from kSliderMusic to kSliderSignal, since the loop
  // indexes it by the distance from the first.
  float* volumes[] = {&v.music, &v.effects, &v.speech, &v.signal};
  for (uint32_t s = kSliderMusic; s <= kSliderSignal; ++s) {
    if (slider != m_sliders[s]) continue;
    *volumes[s - kSliderMusic] = p * 0.01f;
    SetCategoryVolume(kSliderCategory[s], p * 0.01f);
  }
}

void CGUIDialogOptions::SetCategoryVolume(uint32_t category, float volume) {
  // Without a sound system nothing is set, but the value still reaches the configuration through
  // ApplySettings.
  CSndMain* sound = DesktopSound();
  if (sound) sound->GetVolumeControl().SetVolume(category, CSndVolumeEntry(volume));
}

// ---- The resolution ------------------------------------------------------------------

void CGUIDialogOptions::SelectCurrentResolution() {
  SOptionValues& v = m_values;
  // 0 means no rate is known yet; the display is asked for the one that goes with this size.
  if (v.screenRefresh == 0) {
    CDspBaseMain* display = GetDisplayDriver();
    v.screenRefresh = display ? display->GetRefreshRate(2, v.screenWidth, v.screenHeight, 0) : 0;
  }
  int32_t found = -1;
  for (size_t i = 0; i < m_modes.size() && found < 0; ++i) {
    const SDspDisplayMode& m = m_modes[i];
    // If the rate is still 0, any rate matches, and since the list is sorted the lowest one for
    // this size is taken.
    if (m.width == v.screenWidth && m.height == v.screenHeight &&
        (v.screenRefresh == 0 || m.refreshRate == v.screenRefresh)) {
      found = static_cast<int32_t>(i);
    }
  }
  if (found >= 0) {
    // Replaces an unknown rate by the real one before the opening values are noted. Otherwise OK
    // would see a changed rate and restart for nothing.
    v.screenRefresh = m_modes[static_cast<size_t>(found)].refreshRate;
    v.openedWidth = v.screenWidth;
    v.openedHeight = v.screenHeight;
    v.openedRefresh = v.screenRefresh;
  } else {
    // Not offered: 1024 x 768, which OK then writes (and restarts for).
    v.screenWidth = v.openedWidth = 1024;
    v.screenHeight = v.openedHeight = 768;
    v.screenRefresh = v.openedRefresh = 0;
    for (size_t i = 0; i < m_modes.size() && found < 0; ++i) {
      if (m_modes[i].width == 1024 && m_modes[i].height == 768) found = static_cast<int32_t>(i);
    }
    // Without a 1024 x 768 entry the first and therefore smallest mode is selected. With no modes
    // at all the selection stays untouched.
    if (found < 0 && !m_modes.empty()) found = 0;
  }
  if (found >= 0) m_resolution->SetSelectedIndex(found);
  UISetWideScreen(GUIIsWideScreenMode(v.screenWidth, v.screenHeight) ? 1 : 0);
}

void CGUIDialogOptions::OnResolutionSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  const int32_t index = dropDown->GetSelectedIndex();
  // No selection, or an index without a mode, keeps the values as they are.
  if (index < 0 || static_cast<size_t>(index) >= m_modes.size()) return;
  const SDspDisplayMode& m = m_modes[static_cast<size_t>(index)];
  m_values.screenWidth = m.width;
  m_values.screenHeight = m.height;
  m_values.screenRefresh = m.refreshRate;
  UISetWideScreen(GUIIsWideScreenMode(m.width, m.height) ? 1 : 0);
}

// ---- Applying ----------------------------------------------------------------------

void CGUIDialogOptions::ApplySettings() {
  const SOptionValues& v = m_values;
  CConfig& c = *m_config;
  // The game is told by commands rather than by the configuration. Difficulty goes out whenever
  // there is a sender, the behaviour only if the game reported one at opening.
  if (CGUIGameWidget* game = GetGameWidget()) {
    if (CLogCmdSender* sender = game->GetCmdSender()) {
      if (m_sendBehaviour) sender->SendCmdSetAvatarBehaviour(static_cast<uint8_t>(v.avatarBehaviour));
      sender->SendCmdSetDifficulty(static_cast<uint8_t>(v.difficulty));
    }
  }
  c.SetFloat(kGui, "Cam3rdInvertY", v.invertY);
  c.SetInt(kGui, "BorderScrolling", v.borderScrolling);
  c.SetInt(kVisMain, "OptionEnableFlatshades", v.flatShades);
  // One option drives three kinds of digits. ReadSettings reads back only the first key, so the
  // three have to be written together.
  for (const char* key : {"OptionRenderDigits", "OptionRenderFigureDamageDigits", "OptionRenderBuildingDeliverDigits"}) {
    c.SetInt(kVisMain, key, v.damageDigits);
  }
  c.SetInt(kGui, "zoom_level_count_max", v.zoomLevel);
  c.SetUInt(kGui, "toggle_perspective_mode", v.perspective);
  c.SetFloat(kGui, "CamMovementSpeed", v.mouseSpeed);
  c.SetFloat(kGui, "CamRotationSpeed", v.mouseSensitivity);
  c.SetInt(kVisMain, "OptionShadowMap", v.shadowMap);
  c.SetUInt(kVisMain, "OptionShadowMapFilter", v.shadowFilter);
  c.SetInt(kVisMain, "OptionShadowObjects", v.shadowObjects);
  c.SetInt(kVisMain, "OptionEnableGrass", v.grass);
  c.SetFloat(kVisMain, "OptionTextureSizeBias", v.textureBias);
  c.SetUInt(kVisMain, "OptionTerrainTextureAnisotropy", v.anisotropy);
  c.SetFloat(kVisMain, "FilterMaxDistance", v.sightRange);
  c.SetUInt(kApplication, "ScreenWidth", v.screenWidth);
  c.SetUInt(kApplication, "ScreenHeight", v.screenHeight);
  c.SetUInt(kApplication, "ScreenRefresh", v.screenRefresh);
  c.SetUInt(kApplication, "MaxShader", v.maxShader);
  c.SetInt(kVisMain, "OptionEnableSkydome", v.sky);
  c.SetInt(kVisMain, "OptionEnableGlow", v.glow);
  c.SetInt(kVisMain, "OptionEnableAutoExposure", v.autoExposure);
  c.SetUInt(kVisMain, "OptionWaterQuality", v.water);
  // Taken from the slider, so the written gamma is one of its steps: a stored 1.5 opens at
  // position 68 and is saved as about 1.485, even if the slider was not touched.
  c.SetFloat(kVisMain, "OptionGama", GammaOfPosition(m_sliders[kSliderGamma]->GetPos()));
  const std::pair<ESlider, const char*> volumes[] = {{kSliderMusic, "MusicVolume"},
                                                     {kSliderEffects, "Fx3dVolume"},
                                                     {kSliderSpeech, "SpeechVolume"},
                                                     {kSliderSignal, "Fx2dVolume"}};
  for (const auto& [slider, key] : volumes) {
    // The position decides here as well, not m_values. The volume is also set on the sound system
    // again, so what is heard matches what is saved.
    const float volume = static_cast<float>(m_sliders[slider]->GetPos()) * 0.01f;
    c.SetFloat(kApplication, key, volume);
    SetCategoryVolume(kSliderCategory[slider], volume);
  }
  c.SetInt(kVisSound, "OptionAckEnable", v.acknowledgements);
}

// ---- Buttons -------------------------------------------------------------------------

void CGUIDialogOptions::OnOkClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Comes first so that the configuration is complete before a quit is posted or the result is
  // reported.
  ApplySettings();
  const SOptionValues& v = m_values;
  // Compared with the state at opening, so picking another mode and then the first one again
  // causes no restart.
  if (v.screenWidth != v.openedWidth || v.screenHeight != v.openedHeight || v.screenRefresh != v.openedRefresh ||
      v.maxShader != v.openedShader) {
    plat::PostQuitMessage(1);
  }
  // Reported last; no member is used after it.
  FireResult(kMessageBoxOk);
}

void CGUIDialogOptions::OnCancelClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Nothing is written. What acted at once stays as the controls last set
  // it: the display gamma, the category volumes, the wide-screen flag of a
  // picked mode and the shader flag; the stored values come back with the
  // next start or the next opening of the dialog.
  FireResult(kMessageBoxCancel);
}

int32_t CGUIDialogOptions::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != ::kKeyEscape) return CUIDialog::OnKeyUp(e);
  // Escape takes the same path as the close button. The handler ignores both arguments, so null is
  // fine.
  OnCancelClicked(nullptr, nullptr);
  return 1;
}

// Expects 0 to 2 and does not check it. First all tabs and pages are reset, then the chosen one is
// switched on, so exactly one page stays visible.
void CGUIDialogOptions::ShowPage(uint32_t page) {
  for (CUIPushButton* tab : m_tabs) tab->SetState(1);
  m_tabs[page]->SetState(0);
  for (CUIWidget* p : m_pages) p->SetVisible(0);
  m_pages[page]->SetVisible(1);
}

void CGUIDialogOptions::OnGameTabClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { ShowPage(0); }

void CGUIDialogOptions::OnGraphicsTabClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  ShowPage(1);
  // Locked in a game because confirming it posts a quit message. The first page shown is always
  // the game page, so this click comes before the button can be seen.
  m_graphicsDefault->SetEnabled(m_inGame ? 0 : 1);
}

void CGUIDialogOptions::OnAudioTabClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { ShowPage(2); }

// The three pages ask the same question; only the method that receives the answer differs. Nothing
// is reset until that method gets OK.
void CGUIDialogOptions::AskDefault(void (CGUIDialogOptions::*onResult)(CUIDialog*, EMessageBoxResult)) {
  const CBaseDelegateImpl2<CGUIDialogOptions, CUIDialog*, EMessageBoxResult> answer(this, onResult);
  GUIShowMessageBox(GetLocalizedText("MBTopicOptions"), GetLocalizedText("MBMessageResetToDefault"),
                    kMessageBoxButtonsOkCancel, &answer);
}

void CGUIDialogOptions::OnGameDefaultClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  AskDefault(&CGUIDialogOptions::OnGameDefaultResult);
}

void CGUIDialogOptions::OnGraphicsDefaultClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  AskDefault(&CGUIDialogOptions::OnGraphicsDefaultResult);
}

void CGUIDialogOptions::OnAudioDefaultClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  AskDefault(&CGUIDialogOptions::OnAudioDefaultResult);
}

void CGUIDialogOptions::OnGameDefaultResult(CUIDialog* /*box*/, EMessageBoxResult result) {
  if (result != kMessageBoxOk) return;
  // Resets by moving the controls, which changes m_values through their handlers. The entries
  // match the fallbacks in ReadSettings: no inversion, flat shades and border scrolling on, digits
  // off. Difficulty and behaviour are not touched.
  m_drops[kDropInvertY]->SetSelectedIndex(1);
  m_drops[kDropFlatShades]->SetSelectedIndex(0);
  m_drops[kDropBorderScrolling]->SetSelectedIndex(0);
  m_drops[kDropDigits]->SetSelectedIndex(1);
  m_drops[kDropZoom]->SetSelectedIndex(0);
  m_drops[kDropPerspective]->SetSelectedIndex(0);
  // The middle position stands for the defaults, a speed of 60 and a sensitivity of 4.
  m_sliders[kSliderMouseSpeed]->SetPos(50);
  m_sliders[kSliderMouseSensitivity]->SetPos(50);
  ApplySettings();
}

void CGUIDialogOptions::OnGraphicsDefaultResult(CUIDialog* /*box*/, EMessageBoxResult result) {
  if (result != kMessageBoxOk) return;
  SOptionValues& v = m_values;
  // These are the options locked in a game, so they are reset only outside one. They are written
  // straight to the values and their lists are not moved, as the application quits below.
  if (!m_inGame) {
    v.screenWidth = 1024;
    v.screenHeight = 768;
    v.screenRefresh = 0;
    v.maxShader = 0;
    v.sky = 1;
  }
  // Entry 1 is low, which means a shadow map without object shadows.
  m_drops[kDropShadow]->SetSelectedIndex(1);
  m_drops[kDropGrass]->SetSelectedIndex(0);
  m_drops[kDropTexture]->SetSelectedIndex(1);
  // Entry 3 is 8x, the same as the fallback in ReadSettings.
  m_drops[kDropAnisotropy]->SetSelectedIndex(3);
  m_drops[kDropSight]->SetSelectedIndex(0);
  // Set directly because the glow list is never shown.
  v.glow = 1;
  m_drops[kDropAutoExposure]->SetSelectedIndex(0);
  m_drops[kDropWater]->SetSelectedIndex(2);
  m_sliders[kSliderGamma]->SetPos(50);
  ApplySettings();
  // Written after ApplySettings and before the quit message, so the configuration holds the mark
  // together with the new values.
  m_config->SetInt("meta", "forcechecksettings", 1);
  plat::PostQuitMessage(1);
}

void CGUIDialogOptions::OnAudioDefaultResult(CUIDialog* /*box*/, EMessageBoxResult result) {
  if (result != kMessageBoxOk) return;
  // Positions are percentages: 50, 20, 50 and 50 become 0.5, 0.2, 0.5 and 0.5, the fallbacks used
  // in ReadSettings. No restart is needed, since ApplySettings sets the volumes at once.
  m_sliders[kSliderMusic]->SetPos(50);
  m_sliders[kSliderEffects]->SetPos(20);
  m_sliders[kSliderSpeech]->SetPos(50);
  m_sliders[kSliderSignal]->SetPos(50);
  m_drops[kDropAcknowledgements]->SetSelectedIndex(0);
  ApplySettings();
}
