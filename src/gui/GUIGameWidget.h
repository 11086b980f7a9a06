#pragma once
// The root widget of a running game ("gui_game_widget"), in the form the
// menus need until the in-game interface exists: it takes the start requests
// (a map, a savegame, a replay) and hands them to a start hook. Without a
// hook a start fails with an error, as no game can run yet; tests and tools
// install one to see what the menus start.

#include <cstdint>
#include <functional>
#include <string>

#include "ui/UIWidget.h"

struct SGameSetup;

struct SGUIGameStart {
  enum class EKind { Map, Replay, Savegame } kind = EKind::Map;
  std::string path;
  // The game's set-up for a map or replay start; null for a savegame.
  const SGameSetup* setup = nullptr;
};

class CGUIGameWidget : public CUIWidget {
 public:
  static constexpr const char* kName = "gui_game_widget";
  using StartHook = std::function<void(CGUIGameWidget&, const SGUIGameStart&)>;

  CGUIGameWidget(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);

  // A map, or a replay with playReplay set.
  void LoadMapFile(const std::string& path, const SGameSetup& setup, uint32_t playReplay, uint32_t keepTrigger,
                   void* session, uint32_t host);
  // A savegame below the save folder: nothing when no file is there.
  void LoadSavegame(const std::string& pathBelowSaveFolder);

  // The hook of every game widget, until replaced (an empty one removes it).
  static void SetStartHook(StartHook hook);

 private:
  void Start(const SGUIGameStart& start);
};

// The load screen's flag for a savegame load; it reads and resets it when built.
void SetLoadScreenSavegameFlag(uint32_t flag);
uint32_t GetLoadScreenSavegameFlag();
