#pragma once
// The pre-game shell: the root of everything the player sees before and
// around a game. The application creates one per application cycle and
// deletes it at the end of the cycle. Its construction starts sound, the
// interface texts, the widget toolkit with fonts, cursors and the desktop,
// the player colour table, the main menu and the intro that plays the
// publisher logo; afterwards it routes window messages to the desktop, draws
// it, and pauses sound while the application is inactive.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowMessages.h"
#include "snd/SndDevice.h"

class CGUIFactory;
class CGUILocalization;
class CMtMMain;
class CNetConnection;
class CPGMtMListener;
struct SMtMChannel;
struct SMtMServiceParams;
class CSndMain;
class CUICloseEvent;
class CUIDialog;
class CUIWidget;
enum EMessageBoxResult : int32_t;

class CPGMain {
 public:
  static constexpr const char* kCursorFile = ".\\base\\gfx\\ui\\cursor\\MouseCursors.xml";
  // Sound pause reason of an inactive application.
  static constexpr uint32_t kPauseInactive = 2;

  // `restarted` is 1 when this cycle follows a restart: no logo video then.
  // The command line is kept and changes nothing.
  CPGMain(const std::string& commandLine, uint32_t restarted, ESndDevice soundDevice = ESndDevice::Default);
  virtual ~CPGMain();
  CPGMain(const CPGMain&) = delete;
  CPGMain& operator=(const CPGMain&) = delete;

  // Per frame: the desktop (input, events, widgets) and sound.
  void Update();
  // The desktop's layers, inside the application's frame.
  void Render();
  // WM_CHAR and WM_KEYDOWN to the desktop (0); WM_SETCURSOR hides the system
  // cursor for the desktop's own (1); 0 for the rest and without a desktop.
  int OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam);
  // Sound pauses (reason 2) while the application is inactive.
  virtual void OnActivateApp(bool active);
  // The intro's close delegate: menu music of the installed content and the default cursor.
  void OnIntroClosed(CUIWidget* sender, const CUICloseEvent* e);
  // The answer to the message box shown when the main menu cannot be built.
  void OnMenuErrorClosed(CUIDialog* dialog, EMessageBoxResult result);


  // The network connection of the multiplayer menus: made by the LAN entry
  // (mode 0) or an Internet room (mode 1), run every frame, deleted when the
  // player leaves the multiplayer menus. Creating one replaces the last.
  CNetConnection* CreateConnection(const std::u16string& playerName, uint32_t mode);
  // Takes a connection made elsewhere (tests: loopback options).
  CNetConnection* SetConnection(std::unique_ptr<CNetConnection> connection);
  CNetConnection* GetConnection() const { return m_connection.get(); }
  void DeleteConnection();

  // The matchmaking service of the Internet menus, run every frame after the
  // connection; its events go to the registered menus. Setting one replaces
  // (and destroys) the last.
  CMtMMain* SetMatchmaking(std::unique_ptr<CMtMMain> matchmaking);
  // Makes the service with the factory (the chat-server client unless a test
  // set another) and sets it.
  CMtMMain* CreateMatchmaking(const SMtMServiceParams& service);
  using MatchmakingFactory = std::function<std::unique_ptr<CMtMMain>(const SMtMServiceParams&)>;
  void SetMatchmakingFactory(MatchmakingFactory factory) { m_matchmakingFactory = std::move(factory); }
  CMtMMain* GetMatchmaking() const { return m_matchmaking.get(); }
  // Leaves the service. Inside the service's own delivery the object lives
  // on, unheard, until that delivery ends.
  void DestroyMatchmaking();
  // Registers a menu once (the tag names it in the log); removing drops it,
  // also from a delivery under way.
  void AddMtMListener(CPGMtMListener* listener, const char* tag);
  void RemoveMtMListener(CPGMtMListener* listener);
  // The last channel list the service sent.
  void GetChannelList(std::vector<SMtMChannel>& out) const;

  CSndMain* GetSound() const { return m_sound.get(); }
  const std::string& GetCommandLine() const { return m_commandLine; }
  uint32_t IsRestarted() const { return m_restarted; }

 private:
  void StartSound(ESndDevice device);
  void BuildPlayerColorTable();
  void StartInterface();

  class CMtMForwarder;
  class CVideoSound;
  void UpdateMatchmaking();

  std::unique_ptr<CNetConnection> m_connection;
  std::unique_ptr<CMtMForwarder> m_mtmForwarder;
  std::unique_ptr<CMtMMain> m_matchmaking;
  MatchmakingFactory m_matchmakingFactory;
  std::vector<std::unique_ptr<CMtMMain>> m_retiredMatchmaking;
  bool m_mtmDelivering = false;
  bool m_mtmRetiredInDelivery = false;
  std::vector<CPGMtMListener*> m_mtmListeners;
  std::vector<SMtMChannel> m_channelList;
  std::unique_ptr<CSndMain> m_sound;
  std::unique_ptr<CVideoSound> m_videoSound;  // the videos' sound into the sound system
  std::unique_ptr<CGUILocalization> m_localization;
  // Kept for the cycle: it owns the widgets its layouts share.
  std::unique_ptr<CGUIFactory> m_factory;
  std::string m_commandLine;
  uint32_t m_restarted;
};

// The player colour table of the running cycle: 8 ARGB colours, opaque.
uint32_t GetPlayerColorCount();
// Entry 0-7; no bounds check (callers pass player numbers).
const uint32_t* GetPlayerColor(uint32_t index);
void GetPlayerColors(std::vector<uint32_t>& out);
