#pragma once
// The options dialog of the whole game: three pages (game, graphics, audio)
// of drop-downs and sliders over "config.xml". It reads every option when it
// opens, writes every one on OK (with the difficulty and avatar-behaviour
// commands in a running game) and restarts the application cycle when the
// display mode or the shader limit changed. Gamma and volume sliders act at
// once; Cancel and Escape write nothing and leave what acted at once.

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "ui/UIDialog.h"

class CConfig;
class CUIDropDown;
class CUILayoutFile;
class CUIMouseEvent;
class CUIPushButton;
class CUISlider;
class CGUIGameWidget;

// The values the dialog shows and writes, typed as the configuration keeps them.
struct SOptionValues {
  int32_t difficulty = 2;       // 1 to 4; not a setting
  int32_t avatarBehaviour = 0;  // 0 none, 1 to 3; not a setting
  float invertY = 1.0f;
  int32_t flatShades = 1;
  int32_t borderScrolling = 1;
  int32_t damageDigits = 0;
  int32_t zoomLevel = 0;
  uint32_t perspective = 0;
  float mouseSpeed = 60.0f;
  float mouseSensitivity = 4.0f;
  int32_t shadowMap = 1;
  uint32_t shadowFilter = 0;
  int32_t shadowObjects = 0;
  int32_t grass = 1;
  float textureBias = 1.0f;
  uint32_t anisotropy = 8;
  float sightRange = 100.0f;
  uint32_t screenWidth = 1024;
  uint32_t screenHeight = 768;
  uint32_t screenRefresh = 0;
  uint32_t maxShader = 0;
  int32_t sky = 1;
  int32_t glow = 1;
  int32_t autoExposure = 1;
  uint32_t water = 2;
  float gamma = 1.0f;
  float music = 0.5f;
  float effects = 0.2f;
  float speech = 0.5f;
  float signal = 0.5f;
  int32_t acknowledgements = 1;
  // As first shown: they decide whether OK restarts.
  uint32_t openedWidth = 0;
  uint32_t openedHeight = 0;
  uint32_t openedRefresh = 0;
  uint32_t openedShader = 0;
};

// -1, 0 or 1 by width, then height, then refresh rate, ascending.
int32_t CompareDisplayModes(const SDspDisplayMode& a, const SDspDisplayMode& b);
// The modes the game accepts (at least 800 x 600, 48 Hz and 32 bits), the
// first of each size and rate, sorted.
std::vector<SDspDisplayMode> GUIAcceptedDisplayModes(const std::vector<SDspDisplayMode>& modes);
// "1280 × 1024 60Hz (5:4)", or ending in a blank after "Hz" without a ratio.
std::u16string GUIDisplayModeLabel(const SDspDisplayMode& mode);
// Whether a mode takes the wide-screen ("_01") layouts: wider than 1.4 : 1.
bool GUIIsWideScreenMode(uint32_t width, uint32_t height);

class CGUIDialogOptions final : public CUIDialog {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\pg_dialog_options.xml";
  static constexpr const char* kCloseButton = "gui_dialog_options_cancel_button";
  // Total physical memory in bytes; tests answer for the machine.
  using FMemoryQuery = uint64_t (*)();

  // `inGame` 1 over a running game, whose root widget is `parent`.
  CGUIDialogOptions(CUIWidget* parent, uint32_t inGame);
  // The wide-screen layout; the third argument is only the marker.
  CGUIDialogOptions(CUIWidget* parent, uint32_t inGame, uint32_t wide);
  ~CGUIDialogOptions() override;

  // Escape answers Cancel.
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  const SOptionValues& GetValues() const { return m_values; }
  static void SetMemoryQuery(FMemoryQuery query);

  // The drop-downs of the options, in the order the dialog builds them.
  enum EDrop : uint32_t {
    kDropBehaviour,
    kDropInvertY,
    kDropFlatShades,
    kDropBorderScrolling,
    kDropDigits,
    kDropZoom,
    kDropPerspective,
    kDropDifficulty,
    kDropHealthBars,
    kDropShadow,
    kDropGrass,
    kDropTexture,
    kDropAnisotropy,
    kDropSight,
    kDropShader,
    kDropWater,
    kDropGlow,
    kDropSky,
    kDropAutoExposure,
    kDropSoundProvider,
    kDropAcknowledgements,
    kDropCount
  };
  enum ESlider : uint32_t {
    kSliderMouseSpeed,
    kSliderMouseSensitivity,
    kSliderGamma,
    kSliderMusic,
    kSliderEffects,
    kSliderSpeech,
    kSliderSignal,
    kSliderCount
  };

 private:
  CGUIDialogOptions(CUIWidget* parent, uint32_t inGame, CUILayoutFile&& layout);

  void BindWidgets(const CUILayoutFile& layout);
  void BindDefaultButtons(const CUILayoutFile& layout);
  void BuildDropDown(const CUILayoutFile& layout, EDrop drop);
  // Moves the page's shown rows up over the hidden ones; `fixed` keeps its place.
  static void CloseUpRows(CUIWidget& page, const CUIWidget& fixed);
  void BuildResolutionList(const CUILayoutFile& layout);
  void ReadSettings();
  void ShowDropDown(EDrop drop);
  void ShowSlider(ESlider slider);
  void SelectCurrentResolution();
  void ApplySettings();
  void ShowPage(uint32_t page);

  void OnOkClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCancelClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameTabClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGraphicsTabClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAudioTabClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameDefaultClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGraphicsDefaultClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAudioDefaultClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameDefaultResult(CUIDialog* box, EMessageBoxResult result);
  void OnGraphicsDefaultResult(CUIDialog* box, EMessageBoxResult result);
  void OnAudioDefaultResult(CUIDialog* box, EMessageBoxResult result);
  void AskDefault(void (CGUIDialogOptions::*onResult)(CUIDialog*, EMessageBoxResult));
  void OnOptionSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnResolutionSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnSliderMoved(CUISlider* slider, uint32_t position);
  // The selected entry's value into the values (index -1: none).
  void StoreEntry(EDrop drop, int32_t index);
  // The entry that shows the value, after replacing a value no entry shows by
  // the option's fallback; -1 leaves the selection as it is, -2 clears it.
  int32_t EntryOfValue(EDrop drop);
  void SetCategoryVolume(uint32_t category, float volume);
  CGUIGameWidget* GetGameWidget() const;

  CUIWidget* m_parent;
  uint32_t m_inGame;
  CConfig* m_config;
  SOptionValues m_values;
  std::vector<SDspDisplayMode> m_modes;
  CUIPushButton* m_tabs[3] = {};
  CUIWidget* m_pages[3] = {};
  CUIWidget* m_graphicsDefault = nullptr;
  CUIDropDown* m_drops[kDropCount] = {};
  CUIWidget* m_labels[kDropCount] = {};
  CUIDropDown* m_resolution = nullptr;
  CUISlider* m_sliders[kSliderCount] = {};
  // Whether OK sends the avatar behaviour: only for a local player whose
  // avatar had one (sending 1 otherwise would choose a mode for the player).
  bool m_sendBehaviour = false;
};
