/*
 * Shows a scrolling text over a changing background picture and swaps the menu music for as long
 * as the object lives. The constructor fills the view, lists the pictures and shows the first one;
 * from then on each timer starts the next while Update moves the text. The destructor ends a
 * pending timer and puts the regular menu track back on.
 */
#include "pg/PGMenuCredits.h"

#include <algorithm>
#include <exception>

#include "base/BaseTimer.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "gui/GUIBusy.h"
#include "gui/GUIHelpers.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuMain.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIScrollView.h"
#include "ui/UITimerManager.h"

namespace {

void RestartMenuMusic(CPGMain* main, const std::string& track) {
  CSndMain* sound = main ? main->GetSound() : nullptr;
  if (!sound) return;
  sound->GetMusicManager().StopMenuMusic(3000);
  CSndPlaylist playlist;
  playlist.AddTrack(track);
  sound->GetMusicManager().PlayMenuMusic(playlist, false);
}

}  // namespace

CPGMenuCredits::CPGMenuCredits(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kCreditsMenu, false), main, previousMenuId) {
  BindWidgets();
  RestartMenuMusic(GetMain(), kMusic);
}

// A non-zero m_timerId means a timer is still pending; it is removed so that it cannot outlive the
// menu it was started for.
CPGMenuCredits::~CPGMenuCredits() {
  if (m_timerId != 0 && CUITimerManager::HasInstance()) CUITimerManager::Instance()->RemoveTimer(m_timerId);
  RestartMenuMusic(GetMain(), GetMenuMusicTrack());
}

void CPGMenuCredits::BindWidgets() {
  GetTitleLabel()->SetVisible(0);
  GetQuickInfoBox()->SetVisible(0);
  m_view = &Require<CUIScrollView>(pglayout::kCreditsMenuWidgets[0]);
  m_view->SetLayout(new CUILayoutList(0, -1));
  m_view->SetVerticalBarHidden(1);
  m_view->SetHorizontalBarHidden(1);
  m_view->SetEnabled(0);  // the player cannot scroll it
  CPGLayoutFile content(pglayout::kCreditsContent, false);
  m_view->AddChild(new CUIWidget(nullptr, content.Root()));
  m_view->ScrollToStart();
  HideBaseButtons();
  ScanBackgrounds();
  NextBackground();
}

// The sort compares characters, so "10.jpg" comes before "2.jpg". If the listing throws, the
// pictures collected so far are kept, possibly none.
void CPGMenuCredits::ScanBackgrounds() {
  CGUIBusy busy;
  m_backgrounds.clear();
  try {
    const CFsDirectoryListing listing(std::string(kBackgroundFolder) + "*.jpg");
    for (const SFsDirectoryEntry& e : listing.GetEntries()) {
      if (e.isFolder) continue;
      m_backgrounds.push_back(kBackgroundFolder + e.name);
      SetTexture(m_backgrounds.back(), 0);
    }
  } catch (const std::exception& e) {
    LogScreenError("The credits pictures cannot be listed", e);
  }
  std::sort(m_backgrounds.begin(), m_backgrounds.end());
  m_current = 0;
}

// m_current is the next index and wraps on entry: with 3 pictures it runs 0, 1, 2, and the 3 left
// behind becomes 0. A file that has vanished leaves the previous picture up for its turn. Without
// pictures no timer is started.
void CPGMenuCredits::NextBackground() {
  if (m_backgrounds.empty()) return;
  if (m_current >= m_backgrounds.size()) m_current = 0;
  const std::string& picture = m_backgrounds[m_current];
  if (CFsFileSystem::Instance()->FileExists(picture)) SetTexture(picture, 0);
  ++m_current;
  m_timerId = CUITimerManager::Instance()->AddTimer(kBackgroundSeconds, 1);
}

int32_t CPGMenuCredits::OnTimer(int32_t timerId) {
  if (timerId == 0 || timerId != m_timerId) return CPGMenuBase::OnTimer(timerId);
  // Cleared first, because NextBackground stores the id of the following timer; 0 means none is
  // pending.
  m_timerId = 0;
  NextBackground();
  return 1;
}

void CPGMenuCredits::Update() {
  // Stops at the end of the range: the credits stay there until the player leaves.
  m_view->ScrollDown(kScrollPerSecond * CBaseTimer::Instance()->GetFrameTime());
  CPGMenuBase::Update();
}

int32_t CPGMenuCredits::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kPGKeyEscape) return 0;
  Back();
  return 1;
}

void CPGMenuCredits::Back() {
  SwitchToNew([&] { return CPGMenuMain::Create(CUIDesktop::Instance(), GetMain(), kPGMenuCredits); });
}
