/*
 * Shows one selected building on the detail view's preview, with its health, name, production
 * queue and running upgrade. The widgets are built once in the constructor, hung on the preview
 * and afterwards only shown, hidden or refilled. Show stores an entity reference instead of a
 * pointer, and the other methods resolve it through GetBuilding and test for null before they read
 * from it. OnStep rereads the building's aspects once per simulation step, while Update moves the
 * upgrade bar every frame. Clicks on queue slots and on the cancel button leave as commands, so
 * the panel itself does not change the building.
 */
#include "gui/GUIDetailView_Building.h"

#include "ui/BaseDelegate.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/aspect/GdAspectUnitUpgrade.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIEntityTooltips.h"
#include "gui/GUIEvents.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIPortraitManager.h"
#include "gui/GUIHelpers.h"
#include "gui/GUISelection.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogCmdSender.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResMain.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "res/ResUnitUpgrade.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIProgressBar.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIWidgetRecords.h"

namespace {

using BuildingPanelMouse = CBaseDelegateImpl2<CGUIDetailView_Building, CUIWidget*, const CUIMouseEvent*>;

// The panel's values on the 1024 x 768 screen and on wide screens.
float BuildingPanelX(float normal, float wide) { return UIIsWideScreen() ? wide : normal; }

// The third and fourth arguments are a size, not edges: 17, 4, 151, 3 gives left 17, top 4, right
// 168, bottom 7.
SUIRect BuildingPanelRect(float x, float y, float w, float h) { return SUIRect{x, y, x + w, y + h}; }

// Widgets start hidden, so that a panel which has taken no selection leaves nothing on the
// preview. With a null parent the caller has to attach the widget itself, as the constructor does
// at its end.
template <class T>
T* BuildingPanelWidget(const char* name, const SUIRect& rect, CUIWidget* parent, const char* texture = nullptr) {
  T* w = new T(name, u"", rect, parent);
  w->SetVisible(0);
  if (texture) {
    w->SetTexture(texture, 0);
    w->SetBackgroundColor(0xFFFFFFFF);
  }
  return w;
}

const CResMain* BuildingPanelData() { return CResMain::HasInstance() ? CResMain::Instance() : nullptr; }

}  // namespace

CGUIDetailView_Building::CGUIDetailView_Building(CGUIDetailView* owner) : CGUIDetailView_Base(owner) {
  CUIWidget* preview = owner->GetPreviewWidget();
  // Wide-screen x values and widths are three quarters of the normal ones, as 185 and 138.75; only
  // the cancel button's left edge, 160 and 112, departs from this. Tops are the same on both
  // screens.
  m_healthBack = BuildingPanelWidget<CUIWidget>("gui_detail_view_building_health_back_label",
                                                BuildingPanelRect(0, 0, BuildingPanelX(185, 138.75f), 11), nullptr,
                                                ".\\base\\gfx\\ui\\detail_view\\detail_health_back.tga");
  m_upgradeBack = BuildingPanelWidget<CUIWidget>("gui_detail_view_building_upgrade_back_label",
                                                 BuildingPanelRect(0, 11, BuildingPanelX(184, 138), 15), nullptr,
                                                 ".\\base\\gfx\\ui\\detail_view\\detail_upgrade_back.tga");
  m_productionBack = BuildingPanelWidget<CUIWidget>("gui_detail_view_building_prod_back_label",
                                                    BuildingPanelRect(0, 119, BuildingPanelX(185, 138.75f), 66), nullptr,
                                                    ".\\base\\gfx\\ui\\detail_view\\detail_production_frame_up.tga");
  m_productionBack->AddInactiveArea({45, 0, 185, 53});
  m_healthBar = BuildingPanelWidget<CUIProgressBar>(
      "gui_detail_view_building_health_bar_progress",
      BuildingPanelRect(BuildingPanelX(17, 12.75f), 4, BuildingPanelX(151, 113.25f), 3), m_healthBack);
  m_healthBar->SetBackgroundColor(0xFF000000);
  m_productionBar = BuildingPanelWidget<CUIProgressBar>(
      "gui_detail_view_building_production_progress",
      BuildingPanelRect(BuildingPanelX(57, 42.75f), 59, BuildingPanelX(114, 85.5f), 3), m_productionBack);
  m_productionBar->SetBackgroundColor(0xFF000000);
  m_productionBar->SetVisible(1);
  m_upgradeBar = BuildingPanelWidget<CUIProgressBar>(
      "gui_detail_view_building_upgrade_progress",
      BuildingPanelRect(BuildingPanelX(17, 12.75f), 3, BuildingPanelX(151, 113.25f), 3), m_upgradeBack);
  m_cancelButton = BuildingPanelWidget<CUIButton>(
      "gui_detail_view_building_cancel_upgrade_button", BuildingPanelRect(BuildingPanelX(160, 112), 22,
                                                                          BuildingPanelX(24, 18), 24),
      nullptr, ".\\base\\gfx\\ui\\detail_view\\detail_button_cancel_upgrade_up.tga");
  m_cancelButton->SetTooltipDelay(0);
  m_nameLabel = BuildingPanelWidget<CUILabel>("gui_detail_view_building_name_label",
                                              BuildingPanelRect(0, 21, BuildingPanelX(185, 138.75f), 20), nullptr);
  m_nameLabel->SetBackgroundColor(0x00000000);
  m_nameLabel->SetFontColor(0xFFFFFFFF);
  m_nameLabel->SetFontOutlineColor(0xFF000000);
  m_nameLabel->SetTextAlignHoriz(CUIWidget::kAlignCenter, 0);
  m_nameLabel->SetFontByName("Small");

  // Slot 0, the unit in production, sits in the production back; the
  // waiting ones in two rows of five on the preview.
  const float xs[5][2] = {{51, 38.25f}, {77, 57.75f}, {105, 78.75f}, {132, 99}, {159, 119.25f}};
  for (uint8_t i = 0; i < kQueueSlots; ++i) {
    SUIRect rect;
    if (i == 0) {
      rect = BuildingPanelRect(BuildingPanelX(2, 1.5f), 23, BuildingPanelX(41, 30.75f), BuildingPanelX(41, 30.75f));
    } else {
      // Slot 0 is handled above, so slot 1 takes the first column. Slots 1 to 5 lie at y 143 and
      // later ones at 118: slot 7 gives (7 - 1) % 5 = 1, so x 77 on a normal screen, in the upper
      // row.
      const auto& x = xs[(i - 1) % 5];
      const float size = BuildingPanelX(22, 16.5f);
      rect = BuildingPanelRect(BuildingPanelX(x[0], x[1]), i <= 5 ? 143.0f : 118.0f, size, size);
    }
    auto* button = BuildingPanelWidget<CUIButton>("gui_detail_view_queue_slot_label", rect,
                                                  i == 0 ? m_productionBack : preview, kEmptySlotTexture);
    button->SetRecord<kRecMouseDown>(BuildingPanelMouse(this, &CGUIDetailView_Building::OnQueueSlotClick));
    m_slots.push_back({0, i, button});
  }
  // These five were made without a parent. The bars and slot 0 come along through their backs, and
  // the other slots already have the preview as parent.
  for (CUIWidget* w : {static_cast<CUIWidget*>(m_nameLabel), static_cast<CUIWidget*>(m_cancelButton), m_productionBack,
                       m_healthBack, m_upgradeBack}) {
    preview->AddChild(w);
  }
}

CGUIDetailView_Building::~CGUIDetailView_Building() {
  // The widgets go with the preview; only what this panel shows is undone.
  if (m_owner && m_owner->GetPreviewWidget()) Hide();
}

// Looks the entity up anew on each call, so no pointer to a building is kept between steps. An id
// of 0 means none, and an entity of another type gives null.
CGdBuilding* CGUIDetailView_Building::GetBuilding() const {
  const CGdIdAdministration* ids = m_building.id ? GetGdIdAdministration() : nullptr;
  return ids ? dynamic_cast<CGdBuilding*>(ids->GetEntityByRef(m_building)) : nullptr;
}

bool CGUIDetailView_Building::IsOwnedByLocalPlayer(const CGdBuilding& building) const {
  const CGdPlayerBase* player = m_owner->GetLocalPlayer();
  return player && building.GetOwner() == player->GetId();
}

bool CGUIDetailView_Building::Show(const CGUISelection& active, const CGUISelection& /*remainder*/) {
  // All refusals come before the first widget is touched, so the next panel can be asked with the
  // preview unchanged.
  if (active.GetCount() != 1 || !m_owner->GetLocalPlayer()) return false;
  const SGdEntityRef ref = *active.Entities().begin();
  if (ref.category != kGdCategoryBuilding) return false;
  // GetBuilding reads m_building, so the reference has to be stored before the check and taken
  // back when it leads nowhere.
  m_building = ref;
  CGdBuilding* building = GetBuilding();
  if (!building) {
    m_building = SGdEntityRef{};
    return false;
  }
  m_healthBack->SetVisible(1);
  m_healthBar->SetVisible(1);
  m_nameLabel->SetVisible(1);
  UpdateName();
  // The queue is shown for the local player's own buildings only; of a foreign one just health,
  // name and preview appear. Health and upgrade values follow with the next OnStep.
  if (HasProduction() && IsOwnedByLocalPlayer(*building)) {
    m_productionBar->SetVisible(HasQueuedUnits() ? 1 : 0);
    UpdateProductionProgress();
    m_productionBack->SetVisible(1);
    ShowQueue(true);
    UpdateQueue();
  }
  CGUIEntityPreviewWidget* preview = m_owner->GetPreviewWidget();
  preview->SetVisible(1);
  preview->SetEntity(ref, 1);
  return true;
}

void CGUIDetailView_Building::OnStep(uint32_t /*step*/) {
  CGdBuilding* building = GetBuilding();
  if (!building) return;
  UpdateHealth();
  UpdateProductionProgress();
  UpdateName();
  // A running upgrade is shown only to the building's owner; once none is running, the widgets are
  // hidden and the range falls back to 0.
  if (IsBuildingUpgradeRunning() || IsUnitUpgradeRunning()) {
    if (IsOwnedByLocalPlayer(*building)) UpdateUpgrade(true);
  } else {
    UpdateUpgrade(false);
  }
  if (HasProduction()) {
    if (!IsOwnedByLocalPlayer(*building)) return;
    ShowQueue(true);
    m_productionBack->SetVisible(1);
    UpdateQueue();
    // The bar is shown only with units in the queue, since UpdateProductionProgress leaves its
    // position alone when the queue is empty and an old value would stay in view.
    m_productionBar->SetVisible(HasQueuedUnits() ? 1 : 0);
  } else {
    ShowQueue(false);
  }
}

void CGUIDetailView_Building::Update() {
  // Runs each frame, while the bar's range is set per step by UpdateUpgrade. With a start step of
  // 100 and an end step of 300, a step time of 150 fills a quarter. Without a world the position
  // is 0.
  if (!m_upgradeBar->IsVisibleInHierarchy()) return;
  const CGUIGameWidget* game = m_owner->GetGameWidget();
  const IGUIVisualWorld* world = game ? game->GetVisualWorld() : nullptr;
  m_upgradeBar->SetPos(world ? world->GetStepTime() : 0.0f, 0);
}

void CGUIDetailView_Building::Hide() {
  for (CUIWidget* w : {m_healthBack, static_cast<CUIWidget*>(m_healthBar), static_cast<CUIWidget*>(m_nameLabel),
                       m_productionBack}) {
    w->SetVisible(0);
  }
  ShowQueue(false);
  m_productionBar->SetVisible(0);
  UpdateUpgrade(false);
  // The preview is shared with the other panels and is handed back empty and hidden.
  if (CGUIEntityPreviewWidget* preview = m_owner->GetPreviewWidget()) {
    preview->Clear();
    preview->SetVisible(0);
  }
  m_building = SGdEntityRef{};
}

void CGUIDetailView_Building::OnPreviewClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  // Only the release of the right button is passed on, and only while the building can still be
  // found.
  if (!e || e->GetKind() != kUIEventRightUp || !GetBuilding()) return;
  m_owner->PostEntitiesEvent(kGUIEventDetailViewClick, e, {m_building});
}

std::u16string CGUIDetailView_Building::GetPreviewTooltip() const {
  const CGdBuilding* building = GetBuilding();
  return building && m_owner->GetLocalPlayer() ? GetBuildingTooltipText(*building) : std::u16string();
}

bool CGUIDetailView_Building::HasProduction() const {
  const CGdBuilding* building = GetBuilding();
  return building && building->HasAspect(kGdAspectTypeUnitProductionRTS);
}

bool CGUIDetailView_Building::HasQueuedUnits() const {
  const CGdBuilding* building = GetBuilding();
  const auto* production = building ? dynamic_cast<const CGdAspectUnitProductionRTS*>(
                                          building->GetAspect(kGdAspectTypeUnitProductionRTS))
                                    : nullptr;
  return production && production->GetQueueLength() != 0;
}

bool CGUIDetailView_Building::IsBuildingUpgradeRunning() const {
  const CGdBuilding* building = GetBuilding();
  const auto* upgrades = building ? dynamic_cast<const CGdAspectBuildingUpgrade*>(
                                        building->GetAspect(kGdAspectTypeBuildingUpgrade))
                                  : nullptr;
  const CResBuildingRTS* record = building ? building->GetRecordRTS() : nullptr;
  if (!upgrades || !record) return false;
  for (const CResBuildingUpgrade& u : record->GetUpgrades()) {
    if (upgrades->GetUpgradeStatus(u.GetID()) == CGdAspectBuildingUpgrade::kStatusRunning) return true;
  }
  return false;
}

bool CGUIDetailView_Building::IsUnitUpgradeRunning() const {
  const CGdBuilding* building = GetBuilding();
  const auto* upgrades =
      building ? dynamic_cast<const CGdAspectUnitUpgrade*>(building->GetAspect(kGdAspectTypeUnitUpgrade)) : nullptr;
  return upgrades && upgrades->GetRunningUpgrader() != 0;
}

// Callers pass true only after checking that the local player owns the building, which keeps
// foreign queues out of view.
void CGUIDetailView_Building::ShowQueue(bool show) {
  for (const SQueueSlot& slot : m_slots) slot.button->SetVisible(show ? 1 : 0);
}

void CGUIDetailView_Building::UpdateHealth() {
  const CGdBuilding* building = GetBuilding();
  const CGdAspectHealth* health = building ? building->GetAspectHealth() : nullptr;
  if (!health) return;
  float maximum = health->GetMaximum();
  if (building->HasAspect(kGdAspectTypeBuildingBuild)) {
    // While it is built the full health is the record's health per level
    // (its construction factor) times the level.
    const CResBuildingRTS* record = building->GetRecordRTS();
    // Level 3 with 200 health per level gives 600, so a current health of 450 fills three quarters
    // of the bar. The aspect's own maximum is not used in this phase; without a record the maximum
    // is 0.
    maximum = static_cast<float>(building->GetLevel()) * (record ? record->GetHealth() : 0.0f);
  }
  const float current = health->GetCurrent();
  m_healthBar->SetProgressBarColor(GetHealthColor(current, maximum), 0);
  m_healthBar->SetRange(0.0f, maximum);
  m_healthBar->SetPos(current, 0);
}

void CGUIDetailView_Building::UpdateName() {
  const CGdBuilding* building = GetBuilding();
  if (building) m_nameLabel->SetText(GetBuildingDisplayName(*building));
}

// The argument only decides visibility: icon, tooltip, click handler and range are set from the
// building's aspects either way. With nothing running the range is 0 to 0.
void CGUIDetailView_Building::UpdateUpgrade(bool show) {
  float start = 0.0f;
  float end = 0.0f;
  const CGdBuilding* building = GetBuilding();
  const CResMain* data = BuildingPanelData();
  if (building && data) {
    const auto* upgrades = dynamic_cast<const CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade));
    if (upgrades && upgrades->GetRunningUpgrader() != 0) {
      const CResBuildingUpgrade* record = GdFindBuildingUpgrade(upgrades->GetRunningUpgrader());
      // Without a record the button keeps its previous icon and tooltip, but the range and the
      // handler are still set for this upgrade.
      if (record) {
        m_cancelButton->SetTexture(record->GetIcon(), 0);
        m_cancelButton->SetTooltipText(record->GetName());
      }
      start = static_cast<float>(upgrades->GetStartStep());
      end = static_cast<float>(upgrades->GetEndStep());
      m_cancelButton->SetRecord<kRecMouseDown>(
          BuildingPanelMouse(this, &CGUIDetailView_Building::OnCancelBuildingUpgrade));
    }
    // A running unit upgrade wins over a building upgrade.
    const auto* units = dynamic_cast<const CGdAspectUnitUpgrade*>(building->GetAspect(kGdAspectTypeUnitUpgrade));
    if (units && units->GetRunningUpgrader() != 0) {
      const uint32_t id = units->GetRunningUpgrader();
      // The range test comes before the cast: without it an id of 0x10005 would be cut to 5 and
      // could pick another upgrade's record.
      if (id <= 0xFFFF && data->UnitUpgradeExists(static_cast<uint16_t>(id))) {
        const CResUnitUpgrade& record = data->UnitUpgradeGet(static_cast<uint16_t>(id));
        m_cancelButton->SetTexture(record.GetIcon(), 0);
        m_cancelButton->SetTooltipText(record.GetName());
      }
      start = static_cast<float>(units->GetStartStep());
      end = static_cast<float>(units->GetEndStep());
      m_cancelButton->SetRecord<kRecMouseDown>(BuildingPanelMouse(this, &CGUIDetailView_Building::OnCancelUnitUpgrade));
    }
  }
  m_upgradeBack->SetVisible(show ? 1 : 0);
  m_upgradeBar->SetVisible(show ? 1 : 0);
  m_cancelButton->SetVisible(show ? 1 : 0);
  m_upgradeBar->SetRange(start, end);
}

void CGUIDetailView_Building::UpdateQueue() {
  const CGdBuilding* building = GetBuilding();
  const auto* production = building ? dynamic_cast<const CGdAspectUnitProductionRTS*>(
                                          building->GetAspect(kGdAspectTypeUnitProductionRTS))
                                    : nullptr;
  if (!production) return;
  // All slots are emptied first, so units that have left the queue do not leave an icon or an
  // active slot behind.
  for (SQueueSlot& slot : m_slots) {
    slot.active = 0;
    slot.button->SetTexture(kEmptySlotTexture, 0);
  }
  const CResMain* data = BuildingPanelData();
  const std::vector<CResUnitID> queue = production->GetQueuedUnits();
  // Entry j of the queue goes to slot j, entry 0 being the unit in production. Entries beyond the
  // last slot are not shown.
  for (size_t j = 0; j < queue.size() && j < m_slots.size(); ++j) {
    SQueueSlot& slot = m_slots[j];
    // Set before the icon is looked for, so a unit without one can still be cancelled by a click.
    slot.active = 1;
    const CResUnitID& unit = queue[j];
    if (!data) continue;
    // NPC and RTS units show their icons, the avatar its portrait; a queued hero keeps the empty frame.
    if (unit.GetKind() == CResUnitID::kKindNPC && data->UnitExistsNPC(unit.GetID())) {
      slot.button->SetTexture(data->UnitGetNPC(unit.GetID()).GetIcon(), 0);
    } else if (unit.GetKind() == CResUnitID::kKindRTS && data->UnitExistsRTS(unit.GetID())) {
      slot.button->SetTexture(data->UnitGetRTS(unit.GetID()).GetIcon(), 0);
    } else if (unit.GetKind() == CResUnitID::kKindAvatar) {
      const CGUIGameWidget* game = m_owner->GetGameWidget();
      CGUIPortraitManager* portraits = game ? game->GetPortraitManager() : nullptr;
      CDspTexture* texture = nullptr;
      float uv[4] = {};
      // The texture and its uv values are used only when the portrait manager reports success;
      // otherwise the slot keeps the empty frame.
      if (portraits && portraits->GetPartyPortrait(0, texture, uv)) GUIShowPortraitCell(*slot.button, texture, uv);
    }
  }
}

// The step under way counts as done: of 100 steps, 100 left gives 0.01, 51 left gives 0.5 and 1
// left gives 1. The test for 0 comes first because the subtraction is unsigned and would wrap.
float CGUIDetailView_Building::ProductionProgress(uint32_t stepsLeft, uint32_t stepsTotal) {
  if (stepsLeft == 0 || stepsTotal == 0) return 1.0f;
  return 1.0f - static_cast<float>(stepsLeft - 1) / static_cast<float>(stepsTotal);
}

void CGUIDetailView_Building::UpdateProductionProgress() {
  const CGdBuilding* building = GetBuilding();
  const auto* production = building ? dynamic_cast<const CGdAspectUnitProductionRTS*>(
                                          building->GetAspect(kGdAspectTypeUnitProductionRTS))
                                    : nullptr;
  if (!production || production->GetQueueLength() == 0) return;
  m_productionBar->SetPos(ProductionProgress(production->GetStepsLeft(), production->GetStepsTotal()), 0);
}

void CGUIDetailView_Building::OnQueueSlotClick(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const CGdBuilding* building = GetBuilding();
  CLogCmdSender* commands = m_owner->GetCmdSender();
  if (!building || !commands) return;
  for (const SQueueSlot& slot : m_slots) {
    // The slot is matched by its button, and empty slots send nothing. The queue on screen changes
    // only when UpdateQueue next reads the aspect.
    if (slot.button == sender && slot.active) commands->SendCmdCancelUnitProduction(*building, slot.index);
  }
}

// Reacts to the left button alone and names the building, not the upgrade, in the command.
// UpdateUpgrade chooses between this handler and the one for unit upgrades, as both share one
// cancel button.
void CGUIDetailView_Building::OnCancelBuildingUpgrade(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  CLogCmdSender* commands = m_owner->GetCmdSender();
  if (e && e->GetKind() == kUIEventLeftDown && commands && GetBuilding()) {
    commands->SendCmdCancelBuildingUpgrade(m_building.id);
  }
}

void CGUIDetailView_Building::OnCancelUnitUpgrade(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  CLogCmdSender* commands = m_owner->GetCmdSender();
  if (e && e->GetKind() == kUIEventLeftDown && commands && GetBuilding()) commands->SendCmdCancelUnitUpgrade(m_building.id);
}
