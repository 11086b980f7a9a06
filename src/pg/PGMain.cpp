#include "pg/PGMain.h"

#include "base/Config.h"
#include "platform/window/Window.h"
#include "ui/UIDesktop.h"

CPGMain::CPGMain(const std::string& commandLine, uint32_t restarted)
    : m_commandLine(commandLine), m_restarted(restarted) {
  CConfig* config = CConfig::Instance();
  m_sound.provider = config->GetString("Application", "SoundProvider", "Miles");
  m_sound.fx2dVolume = config->GetFloat("Application", "Fx2dVolume", 0.5f);
  m_sound.fx3dVolume = config->GetFloat("Application", "Fx3dVolume", 0.5f);
  m_sound.speechVolume = config->GetFloat("Application", "SpeechVolume", 0.5f);
  m_sound.musicVolume = config->GetFloat("Application", "MusicVolume", 0.5f);
  m_sound.globalVolume = config->GetFloat("Application", "GlobalVolume", 1.0f);
}

CPGMain::~CPGMain() = default;

void CPGMain::Update() { ++m_updates; }

void CPGMain::Render() {}

int CPGMain::OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop) return 0;
  if (message == plat::WM_SETCURSOR) {
    // The desktop draws its own cursor.
    plat::SetCursor(plat::ECursor::None);
    desktop->UpdateMouseCursors(message, wParam, lParam);
    return 1;
  }
  // Characters and editing keys for the text widgets.
  return desktop->OnWindowMessage(message, wParam, lParam) ? 1 : 0;
}

void CPGMain::OnActivate(bool /*active*/) {}
