/*
 * Drives the in-game bar that shows party portraits, goods, worker and warrior counts and
 * selection groups, and turns clicks on it into commands, dialogs or posted events. Construction
 * binds the layout's widgets and registers the bar as a listener on the local player, its RPG
 * data, the party figures and the id administration; Unregister undoes that. State then arrives
 * two ways: listener calls change portraits and effects at once, while OnBroadcast polls the
 * player for counts, tooltips and death countdowns. OnSelectionChanged repaints group portraits
 * before highlights, as the highlights read what the portraits hold.
 */
#include "gui/GUITopBar.h"

#include <algorithm>

#include "base/BaseFormat.h"
#include "base/BaseTimer.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPartyFigures.h"
#include "gui/GUIDialogIngameLog.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIPortraitManager.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIGameControls.h"
#include "gui/GUITooltipText.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIFX.h"
#include "ui/UILayoutFile.h"

namespace {

constexpr const char* kTopBarTag = "CGUITopBar::SetDefaultProperties";
constexpr const char* kTopBarAdminTag = "CGUITopBar::SetDefaultProperties()";
constexpr const char* kTopBarAliveTag = "CGUITopBar::OnFigureAlive()";
constexpr const char* kTopBarAttachTag = "CGUITopBar::AttachAvatarHeroEntity()";
constexpr const char* kTopBarTextures = "base/gfx/ui/top_bar/";
// Goods ids in the order of the goods widgets named in SetDefaultProperties. The same index runs
// through this array, m_goodsTexts and the loop in OnBroadcast, so the orders must change
// together.
constexpr uint32_t kTopBarGoods[3] = {1, 4, 5};
constexpr uint32_t kTopBarWhite = 0xFFFFFFFF;
constexpr uint32_t kTopBarClear = 0x00FFFFFF;
constexpr uint32_t kTopBarYellow = 0xFFFFFF00;
constexpr uint32_t kTopBarRed = 0xFFFF0000;
constexpr uint32_t kDeadPulseColour = 0xFF6416E5;
constexpr float kTopBarPulseHalf = 0.5f;
constexpr float kTickInterval = 1.5f;
constexpr uint32_t kUrgentSeconds = 20;
// Measured in game steps. DeathCountdown divides by 10, so a fresh death starts the display at
// 180.
constexpr uint32_t kResurrectSteps = 1800;
constexpr uint8_t kDragonDismount = 0;
constexpr uint32_t kDragonMount = 1244;

using TopBarClick = CBaseDelegateImpl2<CGUITopBar, CUIWidget*, const CUIMouseEvent*>;

std::string TopBarTexture(const char* file) { return std::string(kTopBarTextures) + file; }

void SetTopBarTextures(CUIWidget& w, const char* normal, const char* over, const char* pressed) {
  w.SetTexture(TopBarTexture(normal), 0);
  w.SetTexture(TopBarTexture(over), 2);
  w.SetTexture(TopBarTexture(pressed), 3);
}

std::u16string TopBarNumber(uint32_t value) { return FormatPositional(u"%1%", {value}); }

bool IsLeftUp(const CUIMouseEvent* e) { return e && e->GetKind() == kUIEventLeftUp; }

}  // namespace

CGUITopBar::CGUITopBar(CGUIGameWidget* gameWidget, CLogTypeBase* session, bool wide)
    : CGUITopBar(gameWidget, session, CUILayoutFile(kLayout, wide, "GUI")) {}

// The layout is needed only while this constructor runs: its root builds the base class and its
// path goes to the widget lookups. The temporary made by the public constructor ends once this one
// returns.
CGUITopBar::CGUITopBar(CGUIGameWidget* gameWidget, CLogTypeBase* session, CUILayoutFile&& layout)
    : CUIScreenLayer(gameWidget, layout.Root()), m_gameWidget(gameWidget), m_session(session) {
  // The destructor does not run for an object whose constructor threw, so listeners already added
  // by then have to be taken off here.
  try {
    SetDefaultProperties(layout.GetPath());
  } catch (...) {
    // A layout without its widgets leaves no registration behind.
    Unregister();
    throw;
  }
}

CGUITopBar::~CGUITopBar() {
  Unregister();
  m_groups.clear();
}

// Shared by the destructor and the failed construction, so it must cope with a half-built bar:
// each pointer is tested, and figures are looked up again by id, which skips those that no longer
// exist. The set and the pointers are emptied at the end, so that a later pass does not reach them
// again.
void CGUITopBar::Unregister() {
  CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  if (main) {
    CGdIdAdministration& ids = main->GetIdAdministration();
    for (uint32_t id : m_figures) {
      if (auto* figure = dynamic_cast<CGdFigure*>(ids.GetEntity(id))) figure->RemoveListener(static_cast<CGdFigureListener*>(this));
    }
    ids.RemoveListener(this);
  }
  m_figures.clear();
  if (m_player) m_player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
  if (m_rpgData) m_rpgData->RemoveListener(this);
  m_player = nullptr;
  m_rpgData = nullptr;
}

// Looked up afresh on each call, and null when the session, its command sender or the player is
// absent. m_player is a separate thing: the player this bar registered with, kept for taking the
// listener off.
CGdPlayerBase* CGUITopBar::GetLocalPlayer() const {
  CLogCmdSender* sender = m_session ? m_session->GetCmdSender() : nullptr;
  return sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
}

CRPGData* CGUITopBar::GetLocalRPGData() const {
  CGdPlayerBase* player = GetLocalPlayer();
  return player ? dynamic_cast<CRPGData*>(player->GetRPGData()) : nullptr;
}

uint32_t CGUITopBar::GetGameMode() const {
  const CGtGameSettings* settings = GetGdGameSettings();
  return settings ? settings->GetGameMode() : kGdGameModeSingle;
}

// Order matters here. Portraits and hero backs are bound before the party is attached, since
// AttachAvatarHeroEntity writes to them, and a missing widget ends construction through the
// constructor's catch block. The level-up panels start hidden and wait for the first OnBroadcast.
void CGUITopBar::SetDefaultProperties(const std::string& layout) {
  const bool replay = m_gameWidget && m_gameWidget->IsReplay();
  const uint32_t mode = GetGameMode();
  const auto bind = [this](CUIWidget& w, void (CGUITopBar::*handler)(CUIWidget*, const CUIMouseEvent*)) {
    w.SetRecord<kRecClick>(TopBarClick(this, handler));
  };
  CGdPlayerBase* player = GetLocalPlayer();

  m_partyFollow = &UIRequireWidget<CUIPushButton>(*this, layout, "gui_party_follow_button");
  m_partyFollow->SetTooltipText(BuildTwoLineTooltip("TopbTTPartyFollow", "TopbTTPartyFollowDesc"));
  bind(*m_partyFollow, &CGUITopBar::OnPartyFollowButton);
  m_partyFollow->SetEnabled(replay ? 0 : 1);

  // Keeps two views of one object: the widget for visibility, text and effects, and the
  // group-button interface for the entities it holds. The cast goes sideways between the two
  // types, so a widget of the wrong class yields null and is reported as missing.
  const auto portrait = [&](const std::string& name, uint32_t slot) {
    CUIWidget& w = UIRequireWidget(*this, layout, name);
    auto* button = dynamic_cast<IGUIEntityGroupButton*>(&w);
    if (!button) UIThrowMissingWidget(layout, name, CGUIEntityGroupButton::kName);
    m_partyWidgets[slot] = &w;
    m_party[slot] = button;
  };
  portrait("gui_avatar_button", 0);
  m_avatarFrame = &UIRequireWidget(*this, layout, "gui_avatar_selected_widget");
  m_avatarFrame->SetBackgroundColor(kTopBarClear);
  // Slot 0 is the avatar and gets no back panel here, which is why AttachAvatarHeroEntity tests
  // m_heroBacks before use. Heroes and companions take the slots from 1 up.
  for (uint32_t k = 1; k < kPartySlots; ++k) {
    portrait("gui_hero_" + std::to_string(k) + "_button", k);
    m_heroBacks[k] = &UIRequireWidget(*this, layout, "gui_hero_back_" + std::to_string(k));
  }
  if (player) {
    m_player = player;
    player->AddListener(static_cast<CGdPlayerBaseListener*>(this), kTopBarTag);
    if (CRPGData* data = GetLocalRPGData()) {
      m_rpgData = data;
      data->AddListener(this, kTopBarTag);
    }
    for (uint32_t slot = 0; slot < kPartySlots; ++slot) AttachAvatarHeroEntity(slot, player);
  }
  // Has to come after the attach loop, which makes slot 0 visible. In versus mode the avatar's
  // portrait stays hidden until OnAvatarSpawned shows it.
  m_partyWidgets[0]->SetVisible(mode == kGdGameModeVersus ? 0 : 1);

  const struct {
    const char* name;
    const char* tag;
    void (CGUITopBar::*handler)(CUIWidget*, const CUIMouseEvent*);
  } dialogs[] = {{"gui_inventory_button", "TopbTTInv", &CGUITopBar::OnInventoryButton},
                 {"gui_quest_button", "TopbTTQst", &CGUITopBar::OnQuestButton},
                 {"gui_baba_button", "TopbTTMount", &CGUITopBar::OnMountButton},
                 {"gui_world_map_button", "TopbTTMap", &CGUITopBar::OnWorldMapButton}};
  for (const auto& d : dialogs) {
    CUIWidget& w = UIRequireWidget(*this, layout, d.name);
    // The world map button is enabled in single mode only; the other three work in any mode but
    // versus.
    const bool worldMap = d.handler == &CGUITopBar::OnWorldMapButton;
    w.SetEnabled((worldMap ? mode == kGdGameModeSingle : mode != kGdGameModeVersus) ? 1 : 0);
    w.SetTooltipText(GetColoredTooltipText(GetLocalizedText(d.tag), kTopBarWhite));
    bind(w, d.handler);
  }

  const char* goods[3] = {"gui_stone_text", "gui_steel_text", "gui_verdin_text"};
  for (int i = 0; i < 3; ++i) {
    m_goodsTexts[i] = &UIRequireWidget(*this, layout, goods[i]);
    m_goodsTexts[i]->SetTooltipText(GetColoredTooltipText(GetResourceName(kTopBarGoods[i]), kTopBarWhite));
  }
  m_workerText = &UIRequireWidget(*this, layout, "gui_worker_text");
  m_workerText->SetTooltipText(BuildWorkerTooltip());
  m_warriorText = &UIRequireWidget(*this, layout, "gui_military_text");

  for (uint32_t n = 1; n <= kGroups; ++n) {
    const std::string id = std::to_string(n);
    SGUITopBarGroup group;
    group.portraitWidget = &UIRequireWidget(*this, layout, "gui_group_" + id + "_portrait_button");
    group.portrait = dynamic_cast<IGUIEntityGroupButton*>(group.portraitWidget);
    if (!group.portrait)
      UIThrowMissingWidget(layout, "gui_group_" + id + "_portrait_button", CGUIEntityGroupButton::kName);
    group.portraitWidget->SetTooltipText(BuildGroupPortraitTooltip(n));
    group.portraitWidget->SetRecord<kRecMouseDown>(TopBarClick(this, &CGUITopBar::OnGroupPortraitMouseDown));
    group.back = &UIRequireWidget(*this, layout, "gui_group_" + id + "_portrait_back");
    group.back->SetVisible(0);
    group.button = &UIRequireWidget(*this, layout, "gui_group_" + id + "_button");
    group.button->SetEnabled(replay ? 0 : 1);
    group.button->SetTooltipText(BuildGroupButtonTooltip(n, false));
    group.button->SetRecord<kRecMouseDown>(TopBarClick(this, &CGUITopBar::OnGroupButtonMouseDown));
    // The pressed look stays "up" until the first selection change.
    SetTopBarTextures(*group.button, "top_button_group_up.tga", "top_button_group_over.tga", "top_button_group_up.tga");
    // Group 1 uses selection slot 3, group 2 slot 4 and so on. OnSelectionChanged takes 2 off
    // again to get the number for the tooltip.
    group.slot = static_cast<int32_t>(n) + 2;
    m_groups.insert(group);
  }

  CUIWidget& menu = UIRequireWidget(*this, layout, "gui_menu_button");
  menu.SetTooltipText(BuildTwoLineTooltip("TopbTTMenuBtn", "TopbTTMenuBtnDesc"));
  menu.SetEnabled(replay ? 0 : 1);
  bind(menu, &CGUITopBar::OnMenuButton);
  CUIWidget& log = UIRequireWidget(*this, layout, "gui_log_button");
  log.SetTooltipText(BuildTwoLineTooltip("TopbTTLogBtn", "TopbTTLogBtnDesc"));
  log.SetEnabled(replay ? 0 : 1);
  bind(log, &CGUITopBar::OnLogButton);

  // Entity events use the party portraits, so this registration waits until they are bound. The
  // lookups that follow may still throw; Unregister then removes the listener.
  if (CGdMain* main = m_session ? m_session->GetGdMain() : nullptr) {
    main->GetIdAdministration().AddListener(this, kTopBarAdminTag);
  }

  m_avatarLevelUp = &UIRequireWidget(*this, layout, "gui_lvl_up_avatar_back");
  m_heroLevelUp = &UIRequireWidget(*this, layout, "gui_lvl_up_hero_back");
  m_avatarLevelUp->SetVisible(0);
  m_heroLevelUp->SetVisible(0);
  CUIWidget& avatarUp = UIRequireWidget(*this, layout, "gui_lvl_up_avatar_button");
  avatarUp.SetTooltipText(BuildTwoLineTooltip("TopbTTAvatarLvlUp", "TopbTTAvatarLvlUpExt"));
  bind(avatarUp, &CGUITopBar::OnAvatarLevelUpButton);
  CUIWidget& heroUp = UIRequireWidget(*this, layout, "gui_lvl_up_hero_button");
  heroUp.SetTooltipText(BuildTwoLineTooltip("TopbTTHeroLvlUp", "TopbTTHeroLvlUpExt"));
  bind(heroUp, &CGUITopBar::OnHeroLevelUpButton);
  m_lastClockTick = 0.0f;
}

// ---- Party ------------------------------------------------------------------------------

void CGUITopBar::ListenToFigure(CGdFigure* figure, const char* tag) {
  // The insert result is the guard: only a new id leads to AddListener, so a figure reported by
  // several paths is registered once. Ids are stored and not pointers, which lets Unregister check
  // whether the figure still exists.
  if (figure && m_figures.insert(figure->GetId()).second) figure->AddListener(static_cast<CGdFigureListener*>(this), tag);
}

// Points one portrait at its figure, or falls back to ShowPartyMember when there is none. It runs
// for each slot at start and again from OnHeroAdded. The click records are set on each call, so a
// slot filled later responds like the rest.
void CGUITopBar::AttachAvatarHeroEntity(uint32_t slot, CGdPlayerBase* player) {
  if (slot >= kPartySlots || !player) return;
  CRPGData* data = GetLocalRPGData();
  const bool present = slot == 0 || (data && HasPartyMember(slot, *data));
  CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  CGdFigure* figure = nullptr;
  if (main) {
    const uint32_t id = GetPartyFigureId(main->GetIdAdministration(), player, slot);
    if (id != 0) figure = dynamic_cast<CGdFigure*>(main->GetIdAdministration().GetEntity(id));
  }
  IGUIPortraitManager* portraits = m_gameWidget ? m_gameWidget->GetPortraitManager() : nullptr;
  if (figure) {
    if (!figure->IsAlive()) PulseDeadPortrait(slot);
    ListenToFigure(figure, kTopBarAttachTag);
    m_party[slot]->SetEntity(figure->GetRef(), portraits);
  } else {
    m_party[slot]->ShowPartyMember(slot, portraits);
  }
  // The avatar is shown with or without a figure. A hero needs both a place in the RPG data and a
  // figure; for a hero in the data alone the portrait and back stay hidden.
  const int32_t visible = (present && figure) || slot == 0 ? 1 : 0;
  if (m_heroBacks[slot]) m_heroBacks[slot]->SetVisible(visible);
  m_partyWidgets[slot]->SetVisible(visible);
  CUIWidget& w = *m_partyWidgets[slot];
  if (slot == 0) {
    w.SetRecord<kRecMouseDown>(TopBarClick(this, &CGUITopBar::OnAvatarPortraitMouse));
    w.SetRecord<kRecDoubleClick>(TopBarClick(this, &CGUITopBar::OnAvatarPortraitDoubleClick));
  } else {
    w.SetRecord<kRecMouseDown>(TopBarClick(this, &CGUITopBar::OnHeroPortraitMouse));
    w.SetRecord<kRecDoubleClick>(TopBarClick(this, &CGUITopBar::OnHeroPortraitMouse));
  }
}

// Maps a figure to its portrait: the avatar to 0, hero positions 0 to 6 to slots 1 to 7, anything
// else to -1. Callers must test for the negative value before they index the arrays. Ownership is
// not looked at here.
int32_t CGUITopBar::PartySlotOf(const CGdFigure* figure) const {
  if (!figure) return -1;
  if (figure->GetTask() == CGdFigure::kTaskAvatar) return 0;
  if (figure->GetTask() != CGdFigure::kTaskHero) return -1;
  const auto* hero = static_cast<const CGdAspectHeroFigure*>(figure->GetAspect(kGdAspectTypeHeroFigure));
  if (!hero || hero->GetHeroPosition() > 6) return -1;
  return hero->GetHeroPosition() + 1;
}

// Old effects go first so that repeated calls do not stack pulses. OnAvatarSpawned and
// OnFigureAlive take the pulse off again.
void CGUITopBar::PulseDeadPortrait(uint32_t slot) {
  CUIWidget* w = slot < kPartySlots ? m_partyWidgets[slot] : nullptr;
  if (!w) return;
  w->ClearEffects();
  w->AddEffect(new CUIFXPulse(kTopBarWhite, kDeadPulseColour, kTopBarPulseHalf), 0.0f, 0.0f, 1);
}

void CGUITopBar::OnEntityCreate(CGdEntity* entity) {
  CGdPlayerBase* player = GetLocalPlayer();
  auto* figure = dynamic_cast<CGdFigure*>(entity);
  if (!player || !figure || figure->GetOwner() != player->GetId()) return;
  const int32_t slot = PartySlotOf(figure);
  if (slot < 0) return;
  IGUIEntityGroupButton& button = *m_party[slot];
  const std::vector<SGdEntityRef>& held = button.GetEntities();
  // SetEntity is skipped when the portrait already holds this reference. Only hero slots are made
  // visible afterwards; the avatar's visibility is left to OnAvatarSpawned.
  if (std::find(held.begin(), held.end(), figure->GetRef()) == held.end())
    button.SetEntity(figure->GetRef(), m_gameWidget ? m_gameWidget->GetPortraitManager() : nullptr);
  if (slot > 0) {
    m_partyWidgets[slot]->SetVisible(1);
    m_heroBacks[slot]->SetVisible(1);
  }
}

void CGUITopBar::OnEntityDestroy(CGdEntity* entity) {
  if (!entity) return;
  // Starts at slot 1, so the avatar's portrait stays on the bar when its figure goes. The match is
  // made by the reference the portrait holds, so the entity's own task and aspects are not
  // consulted.
  for (uint32_t k = 1; k < kPartySlots; ++k) {
    const std::vector<SGdEntityRef>& held = m_party[k]->GetEntities();
    if (std::find(held.begin(), held.end(), entity->GetRef()) == held.end()) continue;
    m_partyWidgets[k]->SetVisible(0);
    m_heroBacks[k]->SetVisible(0);
    return;
  }
}

void CGUITopBar::OnHeroAdded(CRPGData& /*data*/, uint16_t position) {
  // Positions count from 0 and slots from 1 because slot 0 is the avatar: position 2 goes to slot
  // 3. Positions above 6 are ignored.
  if (position < 7) AttachAvatarHeroEntity(position + 1u, GetLocalPlayer());
}

void CGUITopBar::OnHeroRemoved(CRPGData& /*data*/, uint16_t position) {
  if (position < 7) m_heroBacks[position + 1]->SetVisible(0);
}

void CGUITopBar::OnAvatarSpawned(CGdPlayerBase* player, CGdFigure* figure, uint32_t /*bySpell*/) {
  m_partyWidgets[0]->SetVisible(1);
  ListenToFigure(figure, kTopBarAliveTag);
  if (player && player == GetLocalPlayer()) m_partyWidgets[0]->ClearEffects();
}

void CGUITopBar::OnHeroSpawned(CGdPlayerBase* player, CGdFigure* figure, uint32_t /*bySpell*/) {
  OnFigureAlive(player, figure);
}

void CGUITopBar::OnFigureAlive(CGdPlayerBase* player, CGdFigure* figure) {
  ListenToFigure(figure, kTopBarAliveTag);
  const int32_t slot = PartySlotOf(figure);
  if (slot >= 0 && player && player == GetLocalPlayer()) m_partyWidgets[slot]->ClearEffects();
}

void CGUITopBar::OnAvatarDied(CGdPlayerBase* player, CGdFigure* figure) { OnHeroDied(player, figure); }

void CGUITopBar::OnHeroDied(CGdPlayerBase* player, CGdFigure* figure) {
  const int32_t slot = PartySlotOf(figure);
  if (slot >= 0 && player && player == GetLocalPlayer()) PulseDeadPortrait(static_cast<uint32_t>(slot));
}

void CGUITopBar::OnPlayerDestroyed(CGdPlayerBase* player) {
  // Dropping the pointer here keeps Unregister from calling a player that no longer exists.
  if (!player || player != m_player) return;
  player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
  m_player = nullptr;
}

void CGUITopBar::OnFigureDestroyed(CGdFigure* figure) {
  if (!figure) return;
  figure->RemoveListener(static_cast<CGdFigureListener*>(this));
  // The id leaves the set too, so that a later figure under the same id can be registered again.
  m_figures.erase(figure->GetId());
}

void CGUITopBar::OnFigureDied(CGdFigure* figure, uint32_t /*deathKind*/) {
  if (!figure) return;
  if (figure->GetTask() == CGdFigure::kTaskAvatar) {
    const CRPGData* data = GetLocalRPGData();
    CLogCmdSender* sender = m_session ? m_session->GetCmdSender() : nullptr;
    // OnMountButton sends the very same command, so the mounted test is what makes this one a
    // dismount.
    if (data && data->IsMounted() != 0 && sender) sender->SendCmdDragonToggle(kDragonDismount, kDragonMount);
  }
  const CGeoVector3& at = figure->GetWorldPosition();
  if (m_gameWidget) m_gameWidget->AddMiniMapAlert(CGUIGameWidget::kMiniMapAlertDeath, at.x, at.z);
}

void CGUITopBar::OnHealthChanged(CGdFigure* figure, uint32_t /*attackerId*/, uint32_t /*attackKind*/,
                                 const SGdDamageList& /*damage*/, uint32_t /*flag*/) {
  const int32_t slot = PartySlotOf(figure);
  if (slot < 0) return;
  CUIWidget& w = *m_partyWidgets[slot];
  const float t = CBaseTimer::Instance()->GetTime();
  // Each hit starts the flash anew from the current time, and it runs half a second: a hit at 10.0
  // pulses until 10.5. Clearing first keeps rapid hits from piling up effects.
  w.ClearEffects();
  w.AddEffect(new CUIFXPulse(kTopBarRed, kTopBarWhite, kTopBarPulseHalf), t, t + kTopBarPulseHalf, 0);
}

// ---- Selection ---------------------------------------------------------------------------

void CGUITopBar::OnSelectionChanged(int32_t slot) {
  CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr;
  if (!controls) return;
  CGUISelectionManager& selections = controls->GetSelectionManager();
  // Only the group whose slot changed needs its portrait redone, but each group's button depends
  // on the active selection, so the second loop goes over them all.
  for (const SGUITopBarGroup& group : m_groups) {
    if (group.slot == slot) UpdateGroupPortrait(group);
  }
  const bool activeEmpty = selections.GetSelection(kGUISlotActive)->GetCount() == 0;
  for (const SGUITopBarGroup& group : m_groups) {
    const uint32_t n = static_cast<uint32_t>(group.slot - 2);
    // The arrow look and the disband tooltip appear when nothing is selected or when the active
    // selection equals this group. Any other selection shows the define look.
    const bool disband = activeEmpty || selections.SelectionsEqual(group.slot, kGUISlotActive);
    if (disband) {
      SetTopBarTextures(*group.button, "top_button_group_arrow_up_up.tga", "top_button_group_arrow_up_over.tga",
                        "top_button_group_arrow_up_pressed.tga");
    } else {
      SetTopBarTextures(*group.button, "top_button_group_up.tga", "top_button_group_over.tga",
                        "top_button_group_pressed.tga");
    }
    group.button->SetTooltipText(BuildGroupButtonTooltip(n, disband));
  }
  // Comes last because it compares the active selection with the entities the portraits hold,
  // which UpdateGroupPortrait may just have replaced.
  UpdateSelectionHighlights(slot);
}

// The caller must have checked m_gameWidget and its controls, as OnSelectionChanged does. Three
// cases follow: a selection with entities sets the portrait and shows the back; one with no
// entities but some dead figures gets the dead picture and leaves the back as it is; an empty one
// only hides the back, so the portrait keeps its old entities.
void CGUITopBar::UpdateGroupPortrait(const SGUITopBarGroup& group) {
  CGUISelectionManager& selections = m_gameWidget->GetControls()->GetSelectionManager();
  const CGUISelection& selection = *selections.GetSelection(group.slot);
  if (selection.GetCount() > 0) {
    const GUIEntityRefSet refs = selection.GetEntities();
    // A group led by the avatar or a hero shows that party member's portrait.
    group.portrait->SetEntities(std::vector<SGdEntityRef>(refs.begin(), refs.end()), m_gameWidget->GetPortraitManager());
    group.back->SetVisible(1);
  } else if (selections.CountDeadFigures(group.slot) > 0) {
    group.portraitWidget->SetTexture(TopBarTexture("top_button_group_dead.tga"), 0);
  } else {
    group.back->SetVisible(0);
  }
}

void CGUITopBar::UpdateSelectionHighlights(int32_t slot) {
  if (slot == 1 || slot == 2) return;
  CGUISelectionManager& selections = m_gameWidget->GetControls()->GetSelectionManager();
  const auto selected = [&selections](const IGUIEntityGroupButton& button) {
    const std::vector<SGdEntityRef>& held = button.GetEntities();
    return selections.ContainsAll(GUIEntityRefSet(held.begin(), held.end()), kGUISlotActive);
  };
  // Party portraits are repainted only when the active selection changed. The group backs below
  // are repainted for a group slot as well, because its portrait may hold different entities now.
  if (slot == kGUISlotActive) {
    m_avatarFrame->SetBackgroundColor(selected(*m_party[0]) ? kTopBarWhite : kTopBarClear);
    for (uint32_t k = 1; k < kPartySlots; ++k) {
      const bool on = selected(*m_party[k]);
      const char* file = k <= 5 ? (on ? "top_hero_back_up_selected.tga" : "top_hero_back_up.tga")
                                : (on ? "top_companion_back_up_selected.tga" : "top_companion_back_up.tga");
      m_heroBacks[k]->SetTexture(TopBarTexture(file), 0);
    }
  }
  for (const SGUITopBarGroup& group : m_groups) {
    group.back->SetTexture(TopBarTexture(selected(*group.portrait) ? "top_button_group_background_selected.tga"
                                                                  : "top_button_group_background.tga"),
                           0);
  }
}

// ---- The step ----------------------------------------------------------------------------

uint32_t CGUITopBar::DeathCountdown(uint32_t deathStep, uint32_t now) {
  // The max keeps the unsigned subtraction from wrapping once the time is up. A death at step 1000
  // ends at 2800; at step 1500 that leaves 1300 steps, shown as 130, and at step 3000 it is 0.
  return (std::max(deathStep + kResurrectSteps, now) - now) / 10;
}

// Refreshes what is polled rather than announced. Without a local player the numbers fall back to
// 0 and the texts are still written, but party tooltips, countdowns and the follow button are left
// as they were.
void CGUITopBar::OnBroadcast(void* data) {
  CGdPlayerBase* player = GetLocalPlayer();
  const uint32_t mode = GetGameMode();
  for (int i = 0; i < 3; ++i) {
    uint32_t amount = 0;
    if (player) {
      const auto found = player->GetGoods().find(kTopBarGoods[i]);
      if (found != player->GetGoods().end()) amount = std::min<uint32_t>(found->second.amount, kGoodsCap);
    }
    m_goodsTexts[i]->SetText(TopBarNumber(amount));
  }

  const uint32_t workers = player ? player->GetWorkerCount() : 0;
  const uint32_t queued = player ? player->GetWorkerCountQueue() : 0;
  m_workerText->SetText(queued > 0 ? FormatPositional(GetLocalizedText("TopbWorkerQueueFmt"), {workers, queued})
                                   : TopBarNumber(workers));
  if (player) m_workerText->SetFontColor(GetWorkerCountColour(*player));

  const uint32_t warriors = player ? player->GetWarriorCount() : 0;
  const uint32_t warriorQueue = player ? player->GetWarriorCountQueue() : 0;
  const uint32_t warriorLimit = player ? player->GetWarriorLimit() : 0;
  const uint32_t computed = player ? player->ComputeWarriorLimitCap() : 0;
  const uint32_t sum = warriors + warriorQueue;
  const uint32_t limit = std::min(computed, warriorLimit);
  // Compares warriors plus queue with the lower of the two limits. With 18 warriors, 2 queued and
  // limits of 25 and 20 the text is "20 / 20" in yellow; one more queued turns it red. With no
  // player 0 equals 0, which is yellow too.
  m_warriorText->SetFontColor(sum == limit ? kTopBarYellow : sum > limit ? kTopBarRed : kTopBarWhite);
  m_warriorText->SetText(FormatPositional(u"%1% / %2%", {sum, limit}));
  const uint32_t capacity = player ? player->ComputeProvidedUnitSlots() : 0;
  m_warriorText->SetTooltipText(BuildWarriorTooltip(warriors, warriorQueue, warriorLimit, capacity, computed));

  m_avatarLevelUp->SetVisible(GetPartySkillPointsLeft(player, 0) > 0 && mode != kGdGameModeVersus ? 1 : 0);
  // Reset on each pass, then set to the lowest slot from 1 to 5 with points left; the loop stops
  // at the first hit. OnHeroLevelUpButton reads it later, so the button opens the hero found by
  // the latest pass.
  m_levelUpHero = kNoLevelUpHero;
  for (uint32_t slot = 1; slot <= 5 && m_levelUpHero == kNoLevelUpHero; ++slot) {
    if (GetPartySkillPointsLeft(player, slot) > 0) m_levelUpHero = slot;
  }
  m_heroLevelUp->SetVisible(m_levelUpHero != kNoLevelUpHero && mode != kGdGameModeVersus ? 1 : 0);

  if (player) {
    if (const CRPGData* rpg = GetLocalRPGData()) {
      for (uint32_t slot = 0; slot < kPartySlots; ++slot) m_partyWidgets[slot]->SetTooltipText(BuildPartyTooltip(slot, *rpg));
    }
    UpdateDeathCountdowns(*player);
    // State 0 stands for following and 1 for not following. The button is set from the player's
    // value on each pass, so a click shows once the command has changed that value.
    m_partyFollow->SetState(player->GetPartyFollow() != 0 ? 0 : 1);
  }
  CUIWidget::OnBroadcast(data);
}

void CGUITopBar::UpdateDeathCountdowns(CGdPlayerBase& player) {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  const uint32_t now = triggers ? triggers->GetCurrentStep() : 0;
  bool any = false;
  uint32_t smallest = UINT32_MAX;
  for (uint32_t slot = 0; slot < kPartySlots; ++slot) {
    // A stored step of 0 means no countdown and blanks the text. Hero indices start at 0, so slot
    // 3 reads hero 2.
    const uint32_t deathStep =
        slot == 0 ? player.GetAvatar().deathStep : player.GetHero(static_cast<uint16_t>(slot - 1)).deathStep;
    if (deathStep == 0) {
      m_partyWidgets[slot]->SetText(u"");
      continue;
    }
    const uint32_t seconds = DeathCountdown(deathStep, now);
    m_partyWidgets[slot]->SetText(TopBarNumber(seconds));
    any = true;
    smallest = std::min(smallest, seconds);
  }
  const float time = CBaseTimer::Instance()->GetTime();
  const char* tick = any ? ChooseTickSound(smallest, time, m_lastClockTick) : nullptr;
  if (!tick) return;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(tick, 1);
  // Set only when a sound was chosen, so the interval is measured between ticks and not between
  // broadcasts.
  m_lastClockTick = time;
}

// More than 1.5 seconds must have passed since the last tick; exactly 1.5 is still silent. A
// countdown of 19 picks the urgent sound, 20 the normal one and 0 none.
const char* CGUITopBar::ChooseTickSound(uint32_t smallestCountdown, float now, float lastTick) {
  if (smallestCountdown == 0 || now - lastTick <= kTickInterval) return nullptr;
  return smallestCountdown < kUrgentSeconds ? kUrgentTickSound : kTickSound;
}

// ---- Delegates ---------------------------------------------------------------------------

void CGUITopBar::OnPartyFollowButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  CGdPlayerBase* player = GetLocalPlayer();
  CLogCmdSender* sender = m_session ? m_session->GetCmdSender() : nullptr;
  if (player && sender) sender->SendCmdSetPartyFollow(player->GetPartyFollow() == 0 ? 1 : 0);
}

void CGUITopBar::OnMenuButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (IsLeftUp(e) && m_gameWidget) m_gameWidget->OpenIngameMenu();
}

void CGUITopBar::OnLogButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (IsLeftUp(e)) CGUIDialogIngameLog::Open(m_gameWidget);
}

void CGUITopBar::OnInventoryButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIIngameDialogManager* dialogs = m_gameWidget ? m_gameWidget->GetIngameDialogManager() : nullptr) {
    dialogs->ToggleCharacterDialogs();
  }
}

void CGUITopBar::OnQuestButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIIngameDialogManager* dialogs = m_gameWidget ? m_gameWidget->GetIngameDialogManager() : nullptr) {
    dialogs->ToggleQuestList();
  }
}

void CGUITopBar::OnWorldMapButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIIngameDialogManager* dialogs = m_gameWidget ? m_gameWidget->GetIngameDialogManager() : nullptr) {
    dialogs->ToggleWorldMap();
  }
}

void CGUITopBar::OnMountButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Only while the map's script has the dragon come to a call.
  CLogCmdSender* sender = m_session ? m_session->GetCmdSender() : nullptr;
  CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  if (!sender || !main || !m_gameWidget || main->GetGameSettings().GetDragonCall() != 1) return;
  if (m_gameWidget->CanToggleAvatarDragon()) sender->SendCmdDragonToggle(kDragonDismount, kDragonMount);
}

void CGUITopBar::OnAvatarLevelUpButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIIngameDialogManager* dialogs = m_gameWidget ? m_gameWidget->GetIngameDialogManager() : nullptr) {
    dialogs->SelectPartyMember(0);
    dialogs->ShowCharacterDialogs(true);
  }
}

void CGUITopBar::OnHeroLevelUpButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (CGUIIngameDialogManager* dialogs = m_gameWidget ? m_gameWidget->GetIngameDialogManager() : nullptr) {
    dialogs->SelectPartyMember(m_levelUpHero);
    dialogs->ShowCharacterDialogs(true);
  }
}

// Common exit for the portrait handlers: a missing event, button or game widget drops the click.
// The receiver gets the raw kind and modifiers and has to tell the mouse actions apart itself; the
// event object is handed to PostEvent and not deleted here.
void CGUITopBar::PostEntitiesEvent(int32_t code, const CUIMouseEvent* e, const IGUIEntityGroupButton* button) {
  if (!e || !button || !m_gameWidget) return;
  m_gameWidget->PostEvent(new CGUIEventTopBar(code, static_cast<int32_t>(e->GetModifiers()),
                                              static_cast<uint32_t>(e->GetKind()), button->GetEntities()));
}

// The tutorial's "avatar portrait right-clicked" mark waits for the tutorial.
void CGUITopBar::OnAvatarPortraitMouse(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  PostEntitiesEvent(kGUIEventTopBarFirst, e, m_party[0]);
}

void CGUITopBar::OnAvatarPortraitDoubleClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  PostEntitiesEvent(kGUIEventTopBarFirst, e, m_party[0]);
}

void CGUITopBar::OnHeroPortraitMouse(CUIWidget* sender, const CUIMouseEvent* e) {
  // One handler serves the hero slots, for mouse-down and double click, so the sender tells which
  // portrait it was. A sender of another type casts to null and is dropped in PostEntitiesEvent.
  PostEntitiesEvent(kGUIEventTopBarFirst + 1, e, dynamic_cast<IGUIEntityGroupButton*>(sender));
}

void CGUITopBar::OnGroupPortraitMouseDown(CUIWidget* sender, const CUIMouseEvent* e) {
  PostEntitiesEvent(kGUIEventTopBarJumpLast, e, dynamic_cast<IGUIEntityGroupButton*>(sender));
}

void CGUITopBar::OnGroupButtonMouseDown(CUIWidget* sender, const CUIMouseEvent* e) {
  // Unlike the portraits, this reacts to the left button going down only, and it sends the
  // selection slot in place of entities.
  if (!e || e->GetKind() != kUIEventLeftDown || !m_gameWidget) return;
  for (const SGUITopBarGroup& group : m_groups) {
    if (group.button != sender) continue;
    m_gameWidget->PostEvent(new CGUIEventTopBar(kGUIEventTopBarNoJump, static_cast<int32_t>(e->GetModifiers()),
                                                static_cast<uint32_t>(e->GetKind()), static_cast<uint32_t>(group.slot)));
    break;
  }
}

// ---- Tooltips ----------------------------------------------------------------------------

std::u16string CGUITopBar::BuildTwoLineTooltip(const char* titleTag, const char* descriptionTag) {
  // The setting is read when the text is built. Texts built in SetDefaultProperties therefore keep
  // the form they got then, while the group button's text is rebuilt in OnSelectionChanged.
  if (IsExtendedTooltipsEnabled()) {
    return FormatPositional(
        u"<body><span style=\"color:#ffffffff\">%1%</span><br><span style=\"color:#ff00cc00\">%2%</span></body>",
        {GetLocalizedText(titleTag), GetLocalizedText(descriptionTag)});
  }
  return FormatPositional(u"<body><span style=\"color:#ffffffff\">%1%</span></body>", {GetLocalizedText(titleTag)});
}

std::u16string CGUITopBar::BuildGroupButtonTooltip(uint32_t group, bool disband) {
  const std::u16string title = FormatPositional(GetLocalizedText("TopbTTGroupDefineFmt"), {group});
  if (IsExtendedTooltipsEnabled()) {
    return FormatPositional(
        u"<body><span style=\"color:#ffffffff\">%1%</span><br><span style=\"color:#ff00cc00\">%2%</span></body>",
        {title, GetLocalizedText(disband ? "TopbTTGroupDefineDisbandExt" : "TopbTTGroupDefineExt")});
  }
  return FormatPositional(u"<body><span style=\"color:#ffffffff\">%1%</span></body>", {title});
}

std::u16string CGUITopBar::BuildGroupPortraitTooltip(uint32_t group) {
  return FormatPositional(u"<body><span style=\"color:#ffffffff\">%1%</span></body>",
                          {FormatPositional(GetLocalizedText("TopbTTGroupFmt"), {group})});
}

std::u16string CGUITopBar::BuildPartyTooltip(uint32_t slot, const CRPGData& data) {
  return FormatPositional(u"<body><span style=\"color:#ffffffff\">%1% %2% %3%</span></body>",
                          {GetPartyMemberName(slot, data), GetLocalizedText("TopbTTFigLvl"),
                           GetRPGFigureLevel(slot, data)});
}

std::u16string CGUITopBar::BuildWarriorTooltip(uint32_t warriors, uint32_t queue, uint32_t warriorLimit,
                                               uint32_t buildingCapacity, uint32_t computedLimit) {
  // The localized lines are filled one by one and then placed as arguments into the frame. Both
  // limits appear here apart, while the bar itself shows only the lower one.
  return FormatPositional(
      u"<body><span style=\"color:#ffffffff\">%1%</span><br><span style=\"color:#ffb7b7b7\">%2%<br>%3%<br>%4%</span>"
      u"</body>",
      {GetLocalizedText("TopbTTWarrior_1"), FormatPositional(GetLocalizedText("TopbTTWarrior_2"), {warriors, queue}),
       FormatPositional(GetLocalizedText("TopbTTWarrior_3"), {warriorLimit, buildingCapacity}),
       FormatPositional(GetLocalizedText("TopbTTWarrior_4"), {computedLimit})});
}

std::u16string CGUITopBar::BuildWorkerTooltip() {
  const std::u16string costs = GetLocalizedText("TopbTTWorkerLvlCosts");
  // One localized pattern gives three lines. The pairs 20 and 30, 40 and 40, 50 and 50 are fixed
  // here and not taken from the player or the settings.
  const std::u16string line1 = FormatPositional(costs, {20u, 30u});
  const std::u16string line2 = FormatPositional(costs, {40u, 40u});
  const std::u16string line3 = FormatPositional(costs, {50u, 50u});
  const std::u16string count = GetLocalizedText("TopbTTWorkerCount");
  const std::u16string header = GetLocalizedText("TopbTTWorkerCosts");
  const std::u16string maxed = GetLocalizedText("TopbTTWorkerMaxedOut");
  if (IsExtendedTooltipsEnabled()) {
    return FormatPositional(
        u"<body> <span style=\"color:#ffffffff\">%1%</span><br> <span style=\"color:#ffB7B7B7\">%2%</span><br> "
        u"<span style=\"color:#ff00ff00\">%3%</span><br> <span style=\"color:#ffffff00\">%4%</span><br> <span "
        u"style=\"color:#ffffbb00\">%5%</span><br> <span style=\"color:#ffff0000\">%6%</span><br> <span "
        u"style=\"color:#ff00cc00\">%7%</span> </body>",
        {count, header, line1, line2, line3, maxed, GetLocalizedText("TopbTTWorkerCostsExt")});
  }
  // Same text without the seventh line. Both patterns use the same argument order, so a line added
  // to one belongs in the other.
  return FormatPositional(
      u"<body> <span style=\"color:#ffffffff\">%1%</span><br> <span style=\"color:#ffB7B7B7\">%2%</span><br> "
      u"<span style=\"color:#ff00ff00\">%3%</span><br> <span style=\"color:#ffffff00\">%4%</span><br> <span "
      u"style=\"color:#ffffbb00\">%5%</span><br> <span style=\"color:#ffff0000\">%6%</span><br> </body>",
      {count, header, line1, line2, line3, maxed});
}
