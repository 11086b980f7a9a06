#pragma once
// The pre-game shell: the root of everything the player sees before and
// around a game (menus, network sessions, matchmaking). The application
// creates it at the start of the frame loop and deletes it at its end.
//
// This shell reads its sound settings and otherwise does nothing yet: it has
// no desktop, network connection or matchmaking object.

#include <cstdint>
#include <string>

#include "platform/window/WindowMessages.h"

class CNetConnection;
class CMtMMain;

class CPGMain {
 public:
  // `restarted` is 1 when this application cycle follows a restart; the
  // start-up logo video is then skipped.
  CPGMain(const std::string& commandLine, uint32_t restarted);
  virtual ~CPGMain();
  CPGMain(const CPGMain&) = delete;
  CPGMain& operator=(const CPGMain&) = delete;

  // Per frame: network connection, matchmaking, desktop, sound.
  void Update();
  // Draws the desktop.
  void Render();
  // Passes characters, key presses and cursor requests to the desktop while
  // it exists; the result is 1 for a handled cursor request, else 0.
  int OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam);
  void OnActivate(bool active);

  CNetConnection* GetConnection() const { return nullptr; }
  CMtMMain* GetMatchmaking() const { return nullptr; }

  struct SSoundSettings {
    std::string provider;
    float fx2dVolume = 0.5f;
    float fx3dVolume = 0.5f;
    float speechVolume = 0.5f;
    float musicVolume = 0.5f;
    float globalVolume = 1.0f;
  };
  const SSoundSettings& GetSoundSettings() const { return m_sound; }

  const std::string& GetCommandLine() const { return m_commandLine; }
  uint32_t IsRestarted() const { return m_restarted; }
  uint64_t GetUpdateCount() const { return m_updates; }

 private:
  std::string m_commandLine;
  uint32_t m_restarted;
  uint64_t m_updates = 0;
  SSoundSettings m_sound;
};
