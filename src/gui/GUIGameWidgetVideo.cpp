// The game widget's full-screen videos.

#include "base/FsFileSystem.h"
#include "gui/GUIBinkVideoLayer.h"
#include "gui/GUIGameWidget.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"

void CGUIGameWidget::PlayVideo(const std::string& file) {
  if (m_videoLayer || !CFsFileSystem::Instance()->FileExists(file)) return;
  if (CanPause() && !IsPaused()) SetPaused(true);
  m_videoLayer = new CGUIBinkVideoLayer(this, file, CBaseDelegateImpl0<CGUIGameWidget>(this, &CGUIGameWidget::OnVideoEnd));
  m_videoLayer->SetVisible(1);
  SetWorldDrawingEnabled(false);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->ShowMouseCursor(false);
}

void CGUIGameWidget::OnVideoEnd() {
  // The player reports its end on every frame until the layer is gone, and a
  // key may still come: only the first call finds the layer.
  if (!m_videoLayer) return;
  // Resumed even when the game was paused before the video.
  if (IsPaused()) SetPaused(false);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    desktop->ShowMouseCursor(true);
    desktop->PostEvent(new CUICloseEvent(m_videoLayer));
  }
  m_videoLayer->SetVisible(0);
  m_videoLayer = nullptr;
  SetWorldDrawingEnabled(true);
}
