#include "app/AppMB2.h"

#include "base/BaseConstants.h"
#include "base/BaseCpuInfo.h"
#include "base/BaseDriverTable.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/HwDatabase.h"
#include "base/ThrTaskScheduler.h"
#include "gui/GUIHelpers.h"
#include "pg/PGMain.h"
#include "platform/SteamClient.h"
#include "platform/window/Window.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIImageManager.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIVideoFileDecoder.h"

namespace {

constexpr const char* kSection = "Application";

// The processor code path that the "SIMD" setting asks for.
void SelectProcessorCodePath(const SBaseCpuInfo& cpu) {
  CConfig* config = CConfig::Instance();
  const std::string simd = config->GetString(kSection, "SIMD", "1");
  // The names are matched exactly; anything else counts by its number.
  const int32_t number = (simd == "sse" || simd == "3dnow") ? 0 : config->GetInt(kSection, "SIMD", 1);
  const int32_t level = ChooseDriverLevel(simd, number, cpu);
  if (level >= 0) SelectDriverLevel(static_cast<uint32_t>(level));
}

}  // namespace

SAppSettings SAppSettings::Read() {
  // In this order, which is the order a new file lists them in.
  CConfig* config = CConfig::Instance();
  SAppSettings s;
  s.screenRefresh = config->GetUInt(kSection, "ScreenRefresh", 0);
  s.maxShader = config->GetUInt(kSection, "MaxShader", 0);
  s.fullscreen = config->GetInt(kSection, "Fullscreen", 1);
  // Read as written: "-800" is no width, not 4294966496.
  const std::string heightText = config->GetString(kSection, "ScreenHeight", "0");
  const std::string widthText = config->GetString(kSection, "ScreenWidth", "0");
  uint32_t maxWidth = 0, maxHeight = 0;
  bool fits = CConfig::ReadWholeNumber(widthText, s.screenWidth) && CConfig::ReadWholeNumber(heightText, s.screenHeight);
  // A 0 in either takes the desktop size; the other value, when given, must
  // still be one the display can show, or the file would name a size the
  // game does not use (100000 beside a 0 height).
  if (fits && (s.screenWidth != 0 || s.screenHeight != 0)) {
    const bool known = plat::GetLargestDisplayMode(maxWidth, maxHeight);
    const auto edgeFits = [known](uint32_t edge, uint32_t least, uint32_t most) {
      return edge == 0 || (edge >= least && (!known || edge <= most));
    };
    fits = edgeFits(s.screenWidth, kMinScreenWidth, maxWidth) && edgeFits(s.screenHeight, kMinScreenHeight, maxHeight);
  }
  if (!fits) {
    if (maxWidth == 0) plat::GetLargestDisplayMode(maxWidth, maxHeight);
    CDbgLogger::Instance()->LogFormatted(
        kLogWarn, "app",
        "%s: ScreenWidth %s and ScreenHeight %s do not fit the display (%u x %u to %u x %u); the desktop size is used.",
        CConfig::kFileName, widthText.c_str(), heightText.c_str(), kMinScreenWidth, kMinScreenHeight, maxWidth,
        maxHeight);
    // The file says what the game uses: 0 is the desktop size. Written as
    // text, since "wide" already reads as 0 and would count as equal.
    s.screenWidth = 0;
    s.screenHeight = 0;
    config->SetString(kSection, "ScreenHeight", "0");
    config->SetString(kSection, "ScreenWidth", "0");
  }
  return s;
}

CAppMB2::CAppMB2(const std::string& commandLine, uint32_t restarted)
    : CAppMB2(SAppSettings::Read(), commandLine, restarted) {}

CAppMB2::CAppMB2(const SAppSettings& s, const std::string& commandLine, uint32_t restarted)
    : CDspApplication(s.screenWidth, s.screenHeight, s.fullscreen, s.maxShader, s.screenRefresh),
      m_commandLine(commandLine),
      m_shellRestarted(restarted) {
  UISetWideScreen(static_cast<uint8_t>(IsWideScreen()));
  UISetScreenMode({static_cast<uint32_t>(GetWidth()), static_cast<uint32_t>(GetHeight()), GetRefreshRate()});
  // The video widgets play files through FFmpeg.
  UISetVideoDecoderMaker(&UIMakeVideoFileDecoder);
  CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
  CDbgLogger* log = CDbgLogger::Instance();
  log->LogFormatted(kLogInfo, "app", "Mythbinder2 Final Build: %u", kBuildNumber);

  SBaseCpuInfo cpu;
  cpu.Detect();
  log->LogFormatted(kLogInfo, "app", "CPU %s family %d detected.", cpu.vendor, cpu.familyCode);
  SelectProcessorCodePath(cpu);
  CThrTaskScheduler::Instance()->SetThreadCount(-1);
}

CAppMB2::~CAppMB2() {
  DestroyShell();
  UISetVideoDecoderMaker(nullptr);
}

void CAppMB2::SetDeferredQuestions(std::vector<SHwDeferredQuestion> questions) {
  m_deferred = std::move(questions);
}

void CAppMB2::AskDeferredQuestion() {
  if (m_asking || m_deferred.empty()) return;
  // Not over the intro: it takes every click and hides the pointer, so the
  // box waits for the main menu (the intro's end or its skip).
  const CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop || !desktop->GetInputCaptureLayers().empty()) return;
  const SHwDeferredQuestion& question = m_deferred.front();
  m_asking = true;
  // The same two answers the platform box offers; at a driver warning OK
  // stands for Continue (the text stays in view, so Try Again has no use).
  const CBaseDelegateImpl2<CAppMB2, CUIDialog*, EMessageBoxResult> answer(this, &CAppMB2::OnDeferredAnswer);
  GUIShowMessageBox(question.caption, question.text, kMessageBoxButtonsOkCancel, &answer);
}

void CAppMB2::OnDeferredAnswer(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  m_asking = false;
  if (m_deferred.empty()) return;
  const SHwDeferredQuestion question = m_deferred.front();
  m_deferred.erase(m_deferred.begin());
  if (!AnswerDeferredHardwareQuestion(question, result == kMessageBoxOk)) {
    // Cancel at a driver warning ends the game, as it does before the window.
    m_deferred.clear();
    plat::PostQuitMessage(0);
  }
}

void CAppMB2::Update() {
  plat::SteamClientRunCallbacks();
  if (m_shell) m_shell->Update();
  AskDeferredQuestion();
  ++m_frames;
  if (m_frameHook) m_frameHook(*this);
  if (m_frameLimit != 0 && m_frames == m_frameLimit) plat::PostQuitMessage(0);
}

void CAppMB2::Render() {
  if (m_shell) m_shell->Render();
}

bool CAppMB2::CreateShell() {
  // The device exists by now; the desktop makes its view from the surface.
  if (CDspBaseMain* display = GetDisplayDriver()) m_uiSurface = std::make_unique<CUIDspDrawSurfaceInstall>(*display);
  m_shell = new CPGMain(m_commandLine, m_shellRestarted, m_soundDevice);
  return true;
}

void CAppMB2::DestroyShell() {
  delete m_shell;
  m_shell = nullptr;
  CUIImageManager::Destroy();
  m_uiSurface.reset();
}

plat::LResult CAppMB2::OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (m_shell) m_shell->OnWindowMessage(message, wParam, lParam);
  return CDspApplication::OnWindowMessage(message, wParam, lParam);
}

void CAppMB2::OnActivate(bool active) {
  CDspApplication::OnActivate(active);
  if (m_shell) m_shell->OnActivateApp(active);
}

void CAppMB2::OnDeviceRestored() {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->RestoreDeviceResources();
}

bool CAppMB2::IsShellActive() const {
  return m_shell && (m_shell->GetMatchmaking() != nullptr || m_shell->GetConnection() != nullptr);
}
