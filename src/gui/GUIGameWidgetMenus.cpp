// The game widget's ways out of a running game and its keepsakes: the
// in-game menu and the pause layer, the defeat dialog of a player who quit,
// screenshots and kept replays.

#include <cstdio>
#include <exception>
#include <vector>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspImage.h"
#include "dsp/DspTexture.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GdServices.h"
#include "gui/GUIDialogIngameMenu.h"
#include "gui/GUIGameWidget.h"
#include "log/LogGameStart.h"
#include "log/LogMovie.h"
#include "log/LogSaveGame.h"
#include "platform/PlatformFiles.h"
#include "platform/display/DspPixelFormat.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIScreenLayout.h"

namespace {

// The detail goes in as an argument and not as the format, so a percent sign in an exception's
// text is printed as it is.
void LogWarning(const char* what, const std::string& detail) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "%s: %s", what, detail.c_str());
}

// A folder of the user folder, made when missing; empty when it cannot be.
std::string UserSubFolder(std::string_view name) {
  // The name is joined on without a separator, so any separator has to be in the user folder's
  // path already.
  const std::string folder = CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)) + std::string(name);
  if (plat::MakeDirectory(folder) != 0) return {};
  // With the slash added here callers append a bare file name, and a success is never empty.
  return folder + "/";
}

// D3DFMT_UNKNOWN is how EncodeBmp learns that it must refuse the capture; a format added here also
// has to suit DspFormatPitch and the BMP codec.
EDspD3DFormat CaptureFormat(uint32_t engineFormat) {
  switch (engineFormat) {
    case kDspPfA8R8G8B8: return D3DFMT_A8R8G8B8;
    case kDspPfX8R8G8B8: return D3DFMT_X8R8G8B8;
    case kDspPfR5G6B5: return D3DFMT_R5G6B5;
    case kDspPfA1R5G5B5: return D3DFMT_A1R5G5B5;
    default: return D3DFMT_UNKNOWN;
  }
}

// The capture as a BMP file's bytes; false for an empty or odd capture.
bool EncodeBmp(const SDspImage& shot, std::vector<uint8_t>& bytes) {
  SDspImageData image;
  image.kind = 2;
  image.format = CaptureFormat(shot.format);
  image.width = shot.width;
  image.height = shot.height;
  if (image.format == D3DFMT_UNKNOWN || shot.width == 0 || shot.height == 0) return false;
  const uint32_t pitch = DspFormatPitch(image.format, shot.width);
  // The loop below reads height rows that start shot.pitch bytes apart, so the buffer must hold
  // them all: 3 rows at a pitch of 416 need 1248 bytes. A pitch shorter than one packed row is
  // refused as well.
  if (shot.pitch < pitch || shot.bytes.size() < static_cast<size_t>(shot.pitch) * shot.height) return false;
  image.Allocate();
  std::vector<uint8_t>& pixels = image.Surface(0, 0);
  for (uint32_t y = 0; y < shot.height; ++y) {
    // Source rows may carry padding, target rows are packed. With a source pitch of 416 and a
    // packed pitch of 400, row 2 is read from offset 832 and written to offset 800.
    const uint8_t* from = shot.bytes.data() + static_cast<size_t>(y) * shot.pitch;
    std::copy(from, from + pitch, pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * pitch));
  }
  return CDspImageCodecs::Instance().Save(image, kDspImageBmp, bytes);
}

}  // namespace

// Without a game or its settings the answer is 0, which a caller cannot tell from a mode with that
// number.
uint32_t CGUIGameWidget::GetGameMode() const {
  if (!m_game) return 0;
  const CGtGameSettings* settings = GetGdGameSettings();
  return settings ? settings->GetGameMode() : 0;
}

bool CGUIGameWidget::IsHost() const { return m_game && m_game->GetHost() != nullptr; }

// ---- Layers -----------------------------------------------------------------------

void CGUIGameWidget::OnLayerResult(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  // Whatever the answer, the dialog is closed through a posted event and not deleted here, because
  // it is still inside its own result call.
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(dialog));
}

void CGUIGameWidget::OpenIngameMenu() {
  CUIDialog* menu = nullptr;
  try {
    // A constructor that throws leaves nothing to undo, since the menu becomes a child only at the
    // end.
    menu = UIIsWideScreen() ? new CGUIDialogIngameMenu(this, 1) : new CGUIDialogIngameMenu(this);
  } catch (const std::exception& e) {
    LogWarning("The in-game menu cannot be shown", e.what());
    return;
  }
  menu->SetResultDelegate(
      CBaseDelegateImpl2<CGUIGameWidget, CUIDialog*, EMessageBoxResult>(this, &CGUIGameWidget::OnLayerResult));
  menu->SetModal(1);
  AddChild(menu);
}

// Takes the same route as the in-game menu, closing through OnLayerResult, but the layer is not
// made modal here.
void CGUIGameWidget::OpenPauseLayer() {
  CUIDialog* layer = nullptr;
  try {
    layer = new CGUIPauseLayerDialog(nullptr, this);
  } catch (const std::exception& e) {
    LogWarning("The pause layer cannot be shown", e.what());
    return;
  }
  layer->SetResultDelegate(
      CBaseDelegateImpl2<CGUIGameWidget, CUIDialog*, EMessageBoxResult>(this, &CGUIGameWidget::OnLayerResult));
  AddChild(layer);
}

void CGUIGameWidget::OnPlayerQuit(CGdPlayerBase* player) {
  // The null test is needed beside the comparison: with no local player set, a null player would
  // compare equal to it.
  if (player == nullptr || player != m_localPlayer || m_replay) return;
  try {
    auto* defeat = new CGUIDialogIngameGameOverPvP(this);
    defeat->SetModal(1);
    AddChild(defeat);
  } catch (const std::exception& e) {
    // Without its layout the game goes on; the menu still leads out.
    LogWarning("The defeat dialog cannot be shown", e.what());
  }
}

// ---- Screenshots and replays ------------------------------------------------------

std::tm CGUIGameWidget::GetLocalTime() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, where localtime would use a shared static buffer.
  localtime_r(&now, &local);
  return local;
}

bool CGUIGameWidget::CaptureScreen(SDspImage& image) {
  CDspBaseMain* display = GetDisplayDriver();
  if (!display) return false;
  display->CaptureBackBuffer(image);
  // The capture call's own result is not used; a width of zero counts as failure, so callers
  // should pass a fresh image.
  return image.width != 0;
}

std::string CGUIGameWidget::MakeScreenshotName(const std::tm& t) {
  char name[64];
  // tm counts years from 1900 and months from 0: year 124, month 0, day 5 at 09:07:03 gives
  // 20240105090703.bmp. Two shots within one second get the same name.
  std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d.bmp", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

std::string CGUIGameWidget::MakeReplayName(const std::tm& t, const std::string& mapPath) {
  // Only the map's file name without its extension, with what a file name
  // cannot hold replaced: nothing of the path leads the copy out of the
  // replays folder.
  std::string map = LogCleanMapNameForFile(mapPath);
  // Only the last dot counts: "a.b.map" becomes "a.b", and a name without a dot stays whole.
  if (const size_t dot = map.rfind('.'); dot != std::string::npos) map.resize(dot);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d_", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return stamp + map + ".zrv";
}

// Returns 1 on failure too, so only the log tells whether a picture was written.
uint32_t CGUIGameWidget::TakeScreenshot() {
  try {
    const std::string folder = UserSubFolder(kScreenshotFolderName);
    if (folder.empty()) {
      LogWarning("No screenshot", "the screenshots folder cannot be made");
      return 1;
    }
    SDspImage shot;
    std::vector<uint8_t> bytes;
    // Capture and encoding come before the file is opened, so a failure in either leaves no empty
    // file behind.
    if (!CaptureScreen(shot) || !EncodeBmp(shot, bytes)) {
      LogWarning("No screenshot", "the screen cannot be read");
      return 1;
    }
    CFsFileOutput file(folder + MakeScreenshotName(GetLocalTime()));
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  } catch (const std::exception& e) {
    LogWarning("No screenshot", e.what());
  }
  return 1;
}

// Returns 1 only once the copy has come back without throwing; a missing folder gives 0 without a
// log line.
uint32_t CGUIGameWidget::SaveReplay() {
  try {
    const std::string folder = UserSubFolder(kReplayFolderName);
    if (folder.empty()) return 0;
    LogCopyFileSafely(CLogGameStart::DefaultMoviePath(), folder + MakeReplayName(GetLocalTime(), m_mapPath));
    return 1;
  } catch (const std::exception& e) {
    LogWarning("The replay cannot be kept", e.what());
    return 0;
  }
}
