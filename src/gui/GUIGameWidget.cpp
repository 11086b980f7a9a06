#include "gui/GUIGameWidget.h"

#include <stdexcept>
#include <utility>

#include "base/FsFileSystem.h"
#include "log/LogSaveGame.h"

namespace {

CGUIGameWidget::StartHook g_startHook;
uint32_t g_loadScreenSavegameFlag = 0;

}  // namespace

CGUIGameWidget::CGUIGameWidget(const std::string& name, const std::u16string& text, const SUIRect& rect,
                               CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {}

void CGUIGameWidget::LoadMapFile(const std::string& path, const SGameSetup& setup, uint32_t playReplay,
                                 uint32_t /*keepTrigger*/, void* /*session*/, uint32_t /*host*/) {
  Start({playReplay ? SGUIGameStart::EKind::Replay : SGUIGameStart::EKind::Map, path, &setup});
}

void CGUIGameWidget::LoadSavegame(const std::string& pathBelowSaveFolder) {
  if (!CFsFileSystem::Instance()->FileExists(GetSaveFolder() + pathBelowSaveFolder)) return;
  Start({SGUIGameStart::EKind::Savegame, pathBelowSaveFolder, nullptr});
}

void CGUIGameWidget::SetStartHook(StartHook hook) { g_startHook = std::move(hook); }

void CGUIGameWidget::Start(const SGUIGameStart& start) {
  if (!g_startHook) throw std::runtime_error("CGUIGameWidget: no game can be started yet (" + start.path + ")");
  g_startHook(*this, start);
}

void SetLoadScreenSavegameFlag(uint32_t flag) { g_loadScreenSavegameFlag = flag; }
uint32_t GetLoadScreenSavegameFlag() { return g_loadScreenSavegameFlag; }
