#pragma once
// Covers the screen while a game is built: the map's picture, title and
// description and a bar that advances once per loading step, with the menu
// theme playing and effect sounds muted. When loading is done it asks for a
// key (single player) or waits for the others (network games); it holds a
// local game paused until then and closes itself a few steps after the game
// runs, telling the game widget that loading has finished.

#include <cstdint>
#include <string>

#include "gd/core/GtLoadProgressListener.h"
#include "ui/UIScreenLayer.h"

class CCnkFileInput;
class CGUIGameWidget;
class CGtGameSettings;
class CLogTriggerBase;
class CLogTypeBase;
class CUIProgressBar;

class CGUILoadScreen : public CUIScreenLayer, public CGtLoadProgressListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_load_screen.xml";
  // The bar's range: 140 steps.
  static constexpr float kBarMaximum = 139.0f;
  // The least time between two drawings of the screen on load steps.
  static constexpr double kRedrawSeconds = 1.0 / 30.0;
  static constexpr uint32_t kLoadingFinishedCode = 0x100001e;

  CGUILoadScreen(CGUIGameWidget* gameWidget, const std::string& mapFile);
  // Built beside a running game whose replacement may still be refused: its
  // music and effect sounds go on until `TakeSound`.
  struct SBesideRunningGame {};
  CGUILoadScreen(CGUIGameWidget* gameWidget, const std::string& mapFile, SBesideRunningGame);
  ~CGUILoadScreen() override;
  // Mutes effect sounds and starts the menu theme, once.
  void TakeSound();

  // The session exists: a local game not played over the network waits paused.
  void SetSession(CLogTriggerBase* trigger, CLogTypeBase* session);
  void OnLoadProgress() override;
  // The interface is built: ask for a key, or say that the others are awaited.
  void OnLoadFinished();
  // Lets a local game run; the layer goes once the game is two steps further.
  void Close();

  void Update() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnKeyDown(const CUIKeyboardEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;

  // The loading picture of a map: "<folder><name>\loadingscreen.jpg", or below
  // "addon2\map\Campaign\" for a path with a drive and for campaign maps
  // whose path does not name the second add-on.
  static std::string GetPicturePath(const std::string& mapFile, uint32_t gameMode);

  // The map's title and description read from a container (the constructor
  // reads the map file's): a savegame's map state, whose map is known by its
  // file name alone.
  void ShowMapDescription(CCnkFileInput& container);
  uint32_t IsClosed() const { return m_closed; }
  uint32_t GetProgressCount() const { return m_progressCount; }
  CUIProgressBar* GetProgressBar() const { return m_progress; }

 private:
  CGUILoadScreen(CGUIGameWidget* gameWidget, const std::string& mapFile, class CUILayoutFile&& layout,
                 bool takeSound);
  void FindWidgets(const std::string& layout);
  void SetMapPicture(const std::string& mapFile);
  void ShowMapDescription();
  CGtGameSettings* Settings() const;
  bool IsReadyToStart() const;
  bool IsNetworked() const;
  bool IsLocal() const;

  uint32_t m_closed = 0;
  CGUIGameWidget* m_gameWidget;  // not owned
  CUIProgressBar* m_progress = nullptr;
  CUIWidget* m_loadState = nullptr;
  CUIWidget* m_mapNameText = nullptr;
  CUIWidget* m_mapNameBack = nullptr;
  CUIWidget* m_descText = nullptr;
  uint32_t m_progressCount = 0;
  // When the screen was last drawn, in seconds of the frame clock.
  double m_lastDrawn = 0.0;
  std::string m_mapFile;
  CLogTriggerBase* m_trigger = nullptr;  // not owned
  CLogTypeBase* m_session = nullptr;     // not owned
  uint32_t m_startImmediate = 0;
  uint32_t m_startStep = 0;
  bool m_closePosted = false;
  bool m_soundTaken = false;
};

// Shown while a savegame is written: the main loop stands still meanwhile,
// so every report draws a frame at once.
class CGUIAutoSave : public CUIScreenLayer, public CGtLoadProgressListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_Auto_save.xml";

  explicit CGUIAutoSave(CGUIGameWidget* gameWidget);
  ~CGUIAutoSave() override;

  void SetProgress(uint32_t percent);
  uint32_t GetProgress() const { return m_progressValue; }
  CUIProgressBar* GetProgressBar() const { return m_progress; }

 private:
  CGUIAutoSave(CGUIGameWidget* gameWidget, class CUILayoutFile&& layout);

  CGUIGameWidget* m_gameWidget;  // not owned
  CUIProgressBar* m_progress = nullptr;
  uint32_t m_progressValue = 0;
};
