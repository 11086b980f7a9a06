/*
 * Lists the maps on which the party data records travel stones, shows the stones of one chosen map
 * and sends a travel command for the picked stone. RebuildPlatforms groups the stones into
 * m_platforms and makes the map buttons; a selection or a fixed button then leads through
 * ShowPlatform to ShowStones, which fills m_shownStones. Clicks are resolved by comparing the
 * sending widget with the button pointers kept in these lists, so lists and views must be emptied
 * together. OnBroadcast keeps refreshing which shown stones may be used, and Travel asks once more
 * before sending.
 */
#include "gui/GUIWorldMapDialog.h"

#include <algorithm>

#include "base/BaseFormat.h"
#include "base/StringConversion.h"
#include "gd/GdMain.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIEvent.h"
#include "ui/UIScrollView.h"
#include "ui/UIWidgetRecords.h"

namespace {

constexpr int32_t kWorldMapEscapeKey = 48;

using WorldMapClick = CBaseDelegateImpl2<CGUIWorldMapDialog, CUIWidget*, const CUIMouseEvent*>;
using WorldMapSelect = CBaseDelegateImpl2<CGUIWorldMapDialog, CUIWidget*, int32_t>;

constexpr const char* kWorldMapAddon2Back = "addon2/gfx/ui/worldmap/worldmap_back.tga";

struct WorldMapSFixedPlatform {
  const char* widget;
  const char* mapTag;
};
// Pairs a button that belongs to the dialog layout with the map tag it stands for. The tag is
// compared with Text4 of the travel stones, so a new row needs both a widget of that name and a
// matching tag; a row whose widget is not found is skipped.
constexpr WorldMapSFixedPlatform kWorldMapFixedPlatforms[] = {
    {"gui_world_map_pf_Ironfield_addon2_btn", "MapIronFields"},
    {"gui_world_map_pf_Malangar_Greens_addon2_btn", "map_Malangar_Greens"},
    {"gui_world_map_pf_dugout_addon2_btn", "map_the_dugout"},
};

bool WorldMapIsLeftRelease(const CUIMouseEvent* e) { return e && e->GetKind() == kUIEventLeftUp; }

}  // namespace

CGUIWorldMapDialog::CGUIWorldMapDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameLayoutDialog(kName, manager, gameWidget, wide), m_buttonWidth(wide ? kWideButtonWidth : kButtonWidth) {
  m_product = 1;
  // Only a CGdPlayer takes listeners, so for another kind of local player, or none, the dialog
  // works without stone notices and m_product stays 1.
  if (auto* player = dynamic_cast<CGdPlayer*>(GetLocalPlayer())) {
    player->AddListener(this, "CGUIWorldMapDialog::CGUIWorldMapDialog()");
    m_registeredPlayer = player;
    m_product = kProductAddon2;
  }
  // Must come after m_product is set, because the background texture depends on it.
  InitControls();
}

CGUIWorldMapDialog::~CGUIWorldMapDialog() {
  // The pointer is null if registration never happened or OnPlayerDestroyed has already run, so a
  // destroyed player is not touched here.
  if (m_registeredPlayer) m_registeredPlayer->RemoveListener(this);
}

void CGUIWorldMapDialog::InitControls() {
  if (m_product == kProductAddon2) SetTexture(kWorldMapAddon2Back, 0);
  // A control may be missing from the layout; the lookup then leaves null, and later uses test for
  // that.
  m_platformsView = dynamic_cast<CUIScrollView*>(FindChild("gui_world_map_platforms_scroll_view"));
  m_platformsBack = FindChild("gui_world_map_platforms_scrollview_back");
  m_stonesView = dynamic_cast<CUIScrollView*>(FindChild("gui_world_map_bindstones_scroll_view"));
  m_currentLabel = FindChild("gui_world_map_curr_platform_label");
  if (m_platformsBack) m_platformsBack->SetVisible(0);
  for (CUIScrollView* view : {m_platformsView, m_stonesView}) {
    if (!view) continue;
    view->SetClickSelectionState(kSelectedOther);
    view->SetLayout(new CUILayoutList(0, -1));
  }
  if (CUIWidget* close = FindChild("gui_world_map_close_button")) {
    close->SetRecord<kRecClick>(WorldMapClick(this, &CGUIWorldMapDialog::OnCloseClick));
  }
  if (CUIWidget* debug = FindChild("gui_world_map_show_all_debug_button")) debug->SetVisible(0);
  if (CUIWidget* travel = FindChild("gui_world_map_travel_button")) {
    travel->SetRecord<kRecClick>(WorldMapClick(this, &CGUIWorldMapDialog::OnTravelClick));
  }
  for (const WorldMapSFixedPlatform& fixed : kWorldMapFixedPlatforms) {
    CUIWidget* button = FindChild(fixed.widget);
    if (!button) continue;
    button->SetTextAlignHoriz(kAlignCenter, 0);
    m_fixedButtons.push_back({fixed.mapTag, button});
    button->SetRecord<kRecClick>(WorldMapClick(this, &CGUIWorldMapDialog::OnFixedPlatformClick));
  }
  // Comes last because it needs the views and m_fixedButtons filled in.
  RebuildPlatforms();
}

// A tag without a UI text, or a call before the resources exist, yields the tag itself, so a
// button still gets a caption.
std::u16string CGUIWorldMapDialog::UIText(const std::string& tag) const {
  if (CResMain::HasInstance() && CResMain::Instance()->StringExistsUI(tag)) {
    return CResMain::Instance()->StringGetUI(tag).GetText();
  }
  return AnsiToWide(tag);
}

void CGUIWorldMapDialog::RebuildPlatforms() {
  // Both lists hold raw pointers to buttons in the two views, so they are cleared along with the
  // widgets. With no local data the dialog simply stays empty.
  m_platforms.clear();
  m_shownStones.clear();
  if (m_platformsView) m_platformsView->RemoveAllChildren(1);
  if (m_stonesView) m_stonesView->RemoveAllChildren(1);
  const CRPGData* data = GetLocalData();
  if (!data) return;
  for (const STravelStoneEntry& stone : data->GetTravelStones()) {
    for (const SWorldMapFixedButton& fixed : m_fixedButtons) {
      if (StringEqualsNoCase(fixed.MapTag, stone.Text4)) fixed.Button->SetVisible(1);
    }
    auto platform = std::find_if(m_platforms.begin(), m_platforms.end(), [&stone](const SWorldMapPlatform& p) {
      return StringEqualsNoCase(p.MapName, stone.Text1);
    });
    if (platform == m_platforms.end()) {
      // A map takes its order from the first of its stones met in the list, not from the lowest.
      // Stones A=5, B=3, A=1 give A order 5 and B order 3, so B is listed before A, while
      // ShowStones later sorts A's own stones as 1, 5.
      m_platforms.push_back({stone.Text1, stone.Text4, stone.Value, 0, {}, nullptr});
      platform = m_platforms.end() - 1;
    }
    platform->Stones.push_back({stone.Text1, stone.Text2, stone.Text3, stone.Value, nullptr});
  }
  // Sorting comes before the buttons are made, since they are added in display order.
  std::stable_sort(m_platforms.begin(), m_platforms.end(),
                   [](const SWorldMapPlatform& a, const SWorldMapPlatform& b) { return a.Order < b.Order; });
  for (SWorldMapPlatform& platform : m_platforms) {
    auto* button = new CUIButton("gui_world_map_platform_btn", UIText(platform.MapTag),
                                 SUIRect{0, 0, m_buttonWidth, 20}, nullptr);
    button->SetRecord<kRecSelectionState>(WorldMapSelect(this, &CGUIWorldMapDialog::OnPlatformSelected));
    if (m_platformsView) {
      m_platformsView->AddChild(button);
      platform.Button = button;
    } else {
      // Without a view nothing takes the button, so it is freed here. The platform stays in
      // m_platforms with a null Button and can still be reached through a fixed button.
      delete button;
    }
  }
}

void CGUIWorldMapDialog::ShowStones(const SWorldMapPlatform& platform) {
  for (const SWorldMapFixedButton& fixed : m_fixedButtons) {
    fixed.Button->SetFontColor(fixed.MapTag == platform.MapTag ? kCurrentPlatformColor : kRefusedColor);
  }
  if (m_stonesView) m_stonesView->RemoveAllChildren(1);
  m_shownStones.clear();
  // Sorting and button pointers go into a copy; the stones inside m_platforms keep their list
  // order and a null Button.
  std::vector<SWorldMapStone> stones = platform.Stones;
  std::stable_sort(stones.begin(), stones.end(),
                   [](const SWorldMapStone& a, const SWorldMapStone& b) { return a.Order < b.Order; });
  for (SWorldMapStone& stone : stones) {
    auto* button = new CUIButton("gui_world_map_bindstone_btn", UIText(stone.StoneTag),
                                 SUIRect{0, 0, m_buttonWidth, 20}, nullptr);
    button->SetRecord<kRecClick>(WorldMapClick(this, &CGUIWorldMapDialog::OnStoneClick));
    if (!m_stonesView) {
      delete button;
      continue;
    }
    m_stonesView->AddChild(button);
    stone.MapName = platform.MapName;
    stone.Button = button;
    m_shownStones.push_back(stone);
  }
}

void CGUIWorldMapDialog::ShowPlatform(const SWorldMapPlatform& platform) {
  // A copy: showing rebuilds nothing of the platforms, but the caller may hold one of them.
  const SWorldMapPlatform shown = platform;
  ShowStones(shown);
  if (m_currentLabel) m_currentLabel->SetText(UIText(shown.MapTag));
}

void CGUIWorldMapDialog::OnPlatformSelected(CUIWidget* sender, int32_t state) {
  // Ignores the notice that an entry lost its selection, so only the newly selected one changes
  // the stones.
  if (state == kNotSelected) return;
  for (const SWorldMapPlatform& platform : m_platforms) {
    if (platform.Button == sender) {
      ShowPlatform(platform);
      return;
    }
  }
}

// Matches by map tag and shows the stones directly, leaving the selection in the platform list as
// it was. A map without a recorded stone has no platform, and the click does nothing.
void CGUIWorldMapDialog::OnFixedPlatformClick(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const auto fixed = std::find_if(m_fixedButtons.begin(), m_fixedButtons.end(),
                                  [sender](const SWorldMapFixedButton& f) { return f.Button == sender; });
  if (fixed == m_fixedButtons.end()) return;
  for (const SWorldMapPlatform& platform : m_platforms) {
    if (StringEqualsNoCase(platform.MapTag, fixed->MapTag)) {
      ShowPlatform(platform);
      return;
    }
  }
}

// Matches the world's map name, not the tag. If the current map has no stone, nothing is selected
// and the stone list is left alone.
void CGUIWorldMapDialog::ShowCurrentPlatform() {
  CLogTypeBase* session = m_gameWidget ? m_gameWidget->GetLogType() : nullptr;
  const CGdMain* main = session ? session->GetGdMain() : nullptr;
  const CGdWorld* world = main ? main->GetWorld() : nullptr;
  if (!world) return;
  for (const SWorldMapPlatform& platform : m_platforms) {
    if (StringEqualsNoCase(platform.MapName, world->GetMapName()) && m_platformsView && platform.Button) {
      // Selecting fires OnPlatformSelected, which shows the stones.
      m_platformsView->SelectEntry(platform.Button);
      return;
    }
  }
}

bool CGUIWorldMapDialog::MayTravel(const SWorldMapStone& stone) const {
  const CGdPlayerBase* player = GetLocalPlayer();
  return player && CGdCommands::CheckCmdWorldMapTravel(player->GetId(), stone.MapName) != 0;
}

void CGUIWorldMapDialog::Travel(const SWorldMapStone& stone) {
  CLogCmdSender* sender = GetSender();
  // Permission is asked again at this moment, because the button colours only reflect the last
  // broadcast.
  if (!sender || !MayTravel(stone)) return;
  sender->SendCmdWorldMapTravel(stone.MapName, stone.StoneName);
  // Not null here: MayTravel has already returned false for a missing player.
  const CGdPlayerBase* player = GetLocalPlayer();
  const CGdIdAdministration* ids = GetGdIdAdministration();
  CGdEntity* avatar = ids && player->GetAvatarFigure() != 0 ? ids->GetEntity(player->GetAvatarFigure()) : nullptr;
  CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr;
  if (avatar && controls) controls->PostSelectEntity(avatar->GetRef());
}

void CGUIWorldMapDialog::OnStoneClick(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  for (const SWorldMapStone& stone : m_shownStones) {
    if (stone.Button == sender) {
      // Passes a copy, so the names stay valid even if m_shownStones is cleared while the travel
      // is being handled.
      Travel(SWorldMapStone(stone));
      return;
    }
  }
}

void CGUIWorldMapDialog::OnTravelClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // The travel button acts on the entry selected in the stone view; with none selected it does
  // nothing.
  const CUIWidget* selected = m_stonesView ? m_stonesView->GetSelectedEntry() : nullptr;
  if (!selected) return;
  for (const SWorldMapStone& stone : m_shownStones) {
    if (stone.Button == selected) {
      Travel(SWorldMapStone(stone));
      return;
    }
  }
}

void CGUIWorldMapDialog::OnCloseClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (WorldMapIsLeftRelease(e) && m_manager) m_manager->ShowWorldMap(false);
}

void CGUIWorldMapDialog::OnBroadcast(void* data) {
  if (GetLocalPlayer()) {
    const std::u16string refused = FormatPositional(u"<span style=\"text-align:center;color:#ffffffff\">%1%</span>",
                                                    {GetLocalizedText("WMTTTravelNotPossible")});
    // Every stone in this list has a button, since ShowStones adds it only after its button has
    // gone into the view. Newly shown stones get their colour and tooltip at the next broadcast.
    for (const SWorldMapStone& stone : m_shownStones) {
      const bool allowed = MayTravel(stone);
      stone.Button->SetFontColor(allowed ? kAllowedColor : kRefusedColor);
      stone.Button->SetTooltipText(allowed ? std::u16string() : refused);
    }
  }
  CGUIIngameLayoutDialog::OnBroadcast(data);
}

// Returns 1 for the escape key even when there is no manager to close the map, and 0 for other
// keys.
int32_t CGUIWorldMapDialog::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kWorldMapEscapeKey) return 0;
  if (m_manager) m_manager->ShowWorldMap(false);
  return 1;
}

void CGUIWorldMapDialog::OnVisibleChanged(int32_t visible) {
  CGUIIngameLayoutDialog::OnVisibleChanged(visible);
  // Runs at each opening, so the selection follows the map the player is on now.
  if (visible) ShowCurrentPlatform();
}

void CGUIWorldMapDialog::OnPlayerDestroyed(CGdPlayer* player) {
  if (player != m_registeredPlayer) return;
  player->RemoveListener(this);
  m_registeredPlayer = nullptr;
}

void CGUIWorldMapDialog::OnTravelStoneActivated(CGdPlayer* player, CGdEntity* /*stone*/) {
  // Other players' stones do not change this list.
  if (!player || player != GetLocalPlayer()) return;
  RebuildPlatforms();
  // The rebuild emptied the stone view, so the current map is selected again to refill it.
  ShowCurrentPlatform();
}
