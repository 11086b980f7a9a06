#include "pg/PGMain.h"

#include <algorithm>
#include <array>
#include <exception>

#include "base/Config.h"
#include "base/DbgLogger.h"
#include "dsp/DspBaseMain.h"
#include "gui/GUIFactory.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUILocalization.h"
#include "mtm/MtMMain.h"
#include "mtm/MtMMainIrc.h"
#include "net/NetConnection.h"
#include "pg/PGIntroLayer.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMtMListener.h"
#include "pg/PGPreviewScenes.h"
#include "platform/window/Window.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndVideoStream.h"
#include "snd/SndVolumeControl.h"
#include "ui/UIDesktop.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIEvent.h"
#include "ui/UIToolkit.h"
#include "ui/UIVideoFileDecoder.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"

namespace {

constexpr uint32_t kPlayerColorCount = 8;
// Interface state of the running cycle: filled by the shell's start-up and
// cleared by its shut-down, so that a restarted cycle starts afresh.
std::array<uint32_t, kPlayerColorCount> g_playerColors{};

constexpr const char* kSection = "Application";

}  // namespace

// The video players' sound, heard through the sound system's video stream
// while this is installed (from its making to its end, also when the shell's
// start-up fails half-way).
class CPGMain::CVideoSound final : public IUIVideoSoundSink {
 public:
  explicit CVideoSound(CSndVideoStream& stream) : m_stream(stream) { UISetVideoSoundSink(this); }
  ~CVideoSound() override { UISetVideoSoundSink(nullptr); }
  CVideoSound(const CVideoSound&) = delete;
  CVideoSound& operator=(const CVideoSound&) = delete;
  void Write(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate, float volume) override {
    m_stream.Write(samples, frames, channels, rate, volume);
  }
  void End(bool drain) override { m_stream.End(drain); }

 private:
  CSndVideoStream& m_stream;
};

uint32_t GetPlayerColorCount() { return kPlayerColorCount; }
const uint32_t* GetPlayerColor(uint32_t index) { return &g_playerColors[index]; }
void GetPlayerColors(std::vector<uint32_t>& out) { out.assign(g_playerColors.begin(), g_playerColors.end()); }

CPGMain::CPGMain(const std::string& commandLine, uint32_t restarted, ESndDevice soundDevice)
    : m_commandLine(commandLine), m_restarted(restarted) {
  StartSound(soundDevice);
  CVisManager::CreateInstance();
  // The previews of the menus and dialogs draw through the visual world.
  PGInstallPreviewScenes(true);
  BuildPlayerColorTable();
  m_localization = std::make_unique<CGUILocalization>();
  StartInterface();
  CVisTime::CreateInstance(1);
}

void CPGMain::StartSound(ESndDevice device) {
  CConfig* config = CConfig::Instance();
  SSndStartupSettings settings;
  settings.provider = config->GetString(kSection, "SoundProvider", "Miles");
  settings.cacheLimit *= 2;
  settings.channels3d = 16;
  settings.device = device;
  m_sound = std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
  m_sound->GetMusicManager().LoadTrackSkipInPoints("./base/sound/trackSkipInPoints.xml");

  CSndVolumeControl& volumes = m_sound->GetVolumeControl();
  volumes.SetVolume(1, CSndVolumeEntry(config->GetFloat(kSection, "Fx2dVolume", 0.5f)));
  volumes.SetVolume(2, CSndVolumeEntry(config->GetFloat(kSection, "Fx3dVolume", 0.5f)));
  volumes.SetVolume(3, CSndVolumeEntry(config->GetFloat(kSection, "SpeechVolume", 0.5f)));
  volumes.SetVolume(4, CSndVolumeEntry(config->GetFloat(kSection, "MusicVolume", 0.5f)));
  volumes.SetMasterVolume(CSndVolumeEntry(config->GetFloat(kSection, "GlobalVolume", 1.0f)));
  volumes.Load("./base/sound/config.xml", "soundVolume");
  m_videoSound = std::make_unique<CVideoSound>(m_sound->GetVideoStream());
}

void CPGMain::BuildPlayerColorTable() {
  const CVisManager* vis = CVisManager::Instance();
  for (uint32_t k = 0; k < kPlayerColorCount; ++k) g_playerColors[k] = vis->GetTeamColor(k + 1, true) | 0xFF000000u;
}

void CPGMain::StartInterface() {
  IUIDisplayServices* display = UIGetDisplayServices();
  int32_t width = 1024;
  int32_t height = 768;
  if (display) {
    display->SetSearchPath("base/gfx/common/", 0);
    display->GetResolution(width, height);
  }
  const float gamma = CConfig::Instance()->GetFloat("VisMain", "OptionGama", 1.0f);
  if (CDspBaseMain* driver = GetDisplayDriver()) driver->SetGamma(gamma);

  m_factory = std::make_unique<CGUIFactory>();
  InitUIToolkit(static_cast<float>(width), static_cast<float>(height), true, kCursorFile, m_localization.get(),
                m_sound.get(), m_factory.get());
  CUIDesktop* desktop = CUIDesktop::Instance();

  // Without its layouts (a game folder without content) there is no menu to
  // fall back on: the error's message box is the screen, and its OK ends the
  // game.
  CPGMenuMain* menu = nullptr;
  try {
    menu = CPGMenuMain::Create(desktop, this, kPGMenuNone);
    desktop->AddChild(menu);
  } catch (const std::exception& e) {
    const CBaseDelegateImpl2<CPGMain, CUIDialog*, EMessageBoxResult> quit(this, &CPGMain::OnMenuErrorClosed);
    CPGMenuBase::LogScreenError("The main menu cannot be shown", e, &quit);
    OnIntroClosed(nullptr, nullptr);
    return;
  }

  std::vector<SIntroVideo> videos;
  if (!m_restarted) videos.push_back({CPGIntroLayer::kPublisherLogo, 1});
  try {
    auto* intro = new CPGIntroLayer(menu, videos);
    intro->SetRecord<kRecClose>(
        CBaseDelegateImpl2<CPGMain, CUIWidget*, const CUICloseEvent*>(this, &CPGMain::OnIntroClosed));
    desktop->AddChild(intro);
    intro->SetInputCapture(1);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogError, "PREGAME", "The intro cannot be shown: %s", e.what());
    OnIntroClosed(nullptr, nullptr);
  }
}

// The shell's registration with the service: it passes the events the menus
// take on to them, on a copy of the list that skips menus removed meanwhile.
class CPGMain::CMtMForwarder final : public CMtMCallbacks {
 public:
  explicit CMtMForwarder(CPGMain& main) : m_main(main) {}
  void OnAccountCreated(uint32_t result) override {
    Forward([&](CPGMtMListener& l) { l.OnAccountCreated(result); });
  }
  // A new login or a lost service makes the last channel list stale: the
  // menus that hear of it find it empty.
  void OnLoggedIn(uint32_t result) override {
    m_main.m_channelList.clear();
    Forward([&](CPGMtMListener& l) { l.OnLoggedIn(result); });
  }
  void OnChannelCreated(uint32_t result) override {
    Forward([&](CPGMtMListener& l) { l.OnChannelCreated(result); });
  }
  void OnChannelList(const std::vector<SMtMChannel>& channels) override {
    m_main.m_channelList = channels;
    Forward([&](CPGMtMListener& l) { l.OnChannelList(channels); });
  }
  void OnChannelJoined(uint32_t result, uint32_t idLow, uint32_t idHigh,
                       const std::vector<std::string>& hostAddresses) override {
    Forward([&](CPGMtMListener& l) { l.OnChannelJoined(result, idLow, idHigh, hostAddresses); });
  }
  void OnKicked(uint32_t reason) override {
    Forward([&](CPGMtMListener& l) { l.OnKicked(reason); });
  }
  void OnDisconnected() override {
    m_main.m_channelList.clear();
    Forward([](CPGMtMListener& l) { l.OnDisconnected(); });
  }

 private:
  template <class F>
  void Forward(const F& call) {
    // A service left during its own delivery is heard no more.
    if (m_main.m_mtmRetiredInDelivery) return;
    const std::vector<CPGMtMListener*> listeners = m_main.m_mtmListeners;
    for (CPGMtMListener* listener : listeners) {
      const std::vector<CPGMtMListener*>& now = m_main.m_mtmListeners;
      if (std::find(now.begin(), now.end(), listener) != now.end()) call(*listener);
    }
  }
  CPGMain& m_main;
};

CPGMain::~CPGMain() {
  // The menus that listen to it go with the desktop; the connection after them.
  CGUIINetLobbyChatWidget::DestroyInstance();
  ShutdownUIToolkit();
  PGInstallPreviewScenes(false);
  // The players went with the desktop.
  m_videoSound.reset();
  m_sound.reset();
  m_localization.reset();
  CVisTime::DestroyInstance();
  CVisManager::DestroyInstance();
  m_factory.reset();
  m_connection.reset();
  m_mtmListeners.clear();
  DestroyMatchmaking();
  m_retiredMatchmaking.clear();
  g_playerColors.fill(0);
  SetLoadScreenSavegameFlag(0);
}

void CPGMain::OnIntroClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  CSndPlaylist playlist;
  playlist.AddTrack(GetMenuMusicTrack());
  m_sound->GetMusicManager().PlayMenuMusic(playlist, false);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    desktop->SetMouseCursor("Default_Cursor");
    desktop->ShowMouseCursor(true);
  }
}

void CPGMain::OnMenuErrorClosed(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) { plat::PostQuitMessage(0); }

CNetConnection* CPGMain::CreateConnection(const std::u16string& playerName, uint32_t mode) {
  return SetConnection(CreateNetConnection(playerName, mode == 1));
}

CNetConnection* CPGMain::SetConnection(std::unique_ptr<CNetConnection> connection) {
  m_connection = std::move(connection);
  return m_connection.get();
}

void CPGMain::DeleteConnection() { m_connection.reset(); }

CMtMMain* CPGMain::SetMatchmaking(std::unique_ptr<CMtMMain> matchmaking) {
  DestroyMatchmaking();
  m_matchmaking = std::move(matchmaking);
  if (m_matchmaking) {
    if (!m_mtmForwarder) m_mtmForwarder = std::make_unique<CMtMForwarder>(*this);
    m_matchmaking->AddCallbacks(m_mtmForwarder.get());
  }
  return m_matchmaking.get();
}

CMtMMain* CPGMain::CreateMatchmaking(const SMtMServiceParams& service) {
  return SetMatchmaking(m_matchmakingFactory ? m_matchmakingFactory(service) : ::CreateMatchmaking(service));
}

void CPGMain::DestroyMatchmaking() {
  m_channelList.clear();
  if (!m_matchmaking) return;
  CGUIINetLobbyChatWidget::SetMatchmaking(nullptr);
  m_matchmaking->RemoveCallbacks(m_mtmForwarder.get());
  // A menu may leave the service from one of its events: the object whose
  // Update is delivering goes once that Update has returned.
  if (m_mtmDelivering) {
    m_mtmRetiredInDelivery = true;
    m_retiredMatchmaking.push_back(std::move(m_matchmaking));
  }
  m_matchmaking.reset();
}

void CPGMain::AddMtMListener(CPGMtMListener* listener, const char* tag) {
  if (!listener || std::find(m_mtmListeners.begin(), m_mtmListeners.end(), listener) != m_mtmListeners.end()) return;
  m_mtmListeners.push_back(listener);
  CDbgLogger::Instance()->LogFormatted(kLogNoise, "PREGAME", "Matchmaking listener added: %s", tag ? tag : "");
}

void CPGMain::RemoveMtMListener(CPGMtMListener* listener) {
  m_mtmListeners.erase(std::remove(m_mtmListeners.begin(), m_mtmListeners.end(), listener), m_mtmListeners.end());
}

void CPGMain::GetChannelList(std::vector<SMtMChannel>& out) const { out = m_channelList; }

void CPGMain::UpdateMatchmaking() {
  if (!m_matchmaking) return;
  m_mtmDelivering = true;
  m_mtmRetiredInDelivery = false;
  m_matchmaking->Update();
  m_mtmDelivering = false;
  m_mtmRetiredInDelivery = false;
  m_retiredMatchmaking.clear();
}

void CPGMain::Update() {
  // Join results, session events and messages reach the menus inside the
  // frame; the service's answers after them, then the widgets.
  if (m_connection) m_connection->Update();
  UpdateMatchmaking();
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    desktop->Update();
    desktop->PostUpdate();
  }
  if (m_sound) m_sound->Update();
}

void CPGMain::Render() {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->Draw(false);
}

int CPGMain::OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop) return 0;
  switch (message) {
    case plat::WM_CHAR:
      desktop->OnWmChar(message, static_cast<uint32_t>(wParam), lParam);
      return 0;
    case plat::WM_KEYDOWN:
      desktop->OnWmKeyDown(message, static_cast<uint32_t>(wParam), lParam);
      return 0;
    case plat::WM_SETCURSOR:
      // The desktop draws its own cursor.
      plat::SetCursor(plat::ECursor::None);
      desktop->UpdateMouseCursors(message, wParam, lParam);
      return 1;
    default:
      return 0;
  }
}

void CPGMain::OnActivateApp(bool active) {
  if (!m_sound) return;
  if (active) m_sound->Resume(kPauseInactive);
  else m_sound->Pause(kPauseInactive);
}
