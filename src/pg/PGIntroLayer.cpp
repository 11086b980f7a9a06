/*
 * PlayNext drives the layer: it starts the next playable video, or the closing once the list is
 * used up. The constructor and the skip keys call it directly, while the end of a video reaches it
 * through a flag that Update reads.
 */
#include "pg/PGIntroLayer.h"

#include "base/FsFileSystem.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuBase.h"
#include "ui/UIDesktop.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIEvent.h"
#include "ui/UIVideoPlayers.h"

CPGIntroLayer::CPGIntroLayer(CUIWidget* owner, const std::vector<SIntroVideo>& videos)
    : CPGIntroLayer(owner, videos, CPGLayoutFile(pglayout::kIntroLayer, false)) {}

CPGIntroLayer::CPGIntroLayer(CUIWidget* owner, const std::vector<SIntroVideo>& videos, CPGLayoutFile&& layout)
    : CUIScreenLayer(owner, layout.Root()), m_videos(videos) {
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->ShowCursor(false);
  m_player = &PGRequireWidget<CUIBinkPlayer>(*this, layout.GetPath(), pglayout::kIntroLayerWidgets[0]);
  SetInputCapture(1);
  SetModal(1);
  m_player->SetFinishedDelegate(CBaseDelegateImpl1<CPGIntroLayer, CUIWidget*>(this, &CPGIntroLayer::OnVideoFinished));
  PlayNext();
}

CPGIntroLayer::~CPGIntroLayer() = default;

void CPGIntroLayer::PlayNext() {
  m_player->Stop();
  CFsFileSystem* fs = CFsFileSystem::Instance();
  while (m_next < m_videos.size()) {
    const SIntroVideo& video = m_videos[m_next++];
    if (!fs->FileExists(video.file)) continue;
    m_player->Open(video.file);
    // A file the decoder cannot read is passed over like a missing one.
    if (!m_player->IsOpen()) continue;
    m_player->Play();
    m_skippable = video.skippable;
    return;
  }
  // A skip or finish after the last video can call PlayNext again; m_closing keeps the close event
  // from being posted twice.
  if (m_closing) return;
  m_closing = true;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(this));
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->ShowCursor(true);
  SetVisible(0);
}

// Only notes the end, so the player is not stopped and reopened from inside its own notification.
void CPGIntroLayer::OnVideoFinished(CUIWidget* /*player*/) { m_finished = 1; }

void CPGIntroLayer::Update() {
  // The flag is cleared after PlayNext, so a finish notice raised while it stops or opens the
  // player does not skip the new video.
  if (m_finished) {
    PlayNext();
    m_finished = 0;
  }
  CUIScreenLayer::Update();
}

int32_t CPGIntroLayer::OnKeyUp(const CUIKeyboardEvent* e) {
  if (m_skippable && (e->GetKey() == kPGKeyEscape || e->GetKey() == kPGKeySpace)) {
    PlayNext();
    return 1;
  }
  return CUIScreenLayer::OnKeyUp(e);
}
