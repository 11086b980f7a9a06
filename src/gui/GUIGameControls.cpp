/*
 * Switches the current mouse tool, answers what lies under the cursor or in an area, and moves the
 * camera for the game view. The widget holds the current tool when there is one, otherwise a
 * member does, so the switches go through GetCurrentMouseTool and MakeCurrent. Leaving a tool
 * leads back to the selection tool, which also clears the tool effect from the visual world. Area
 * and ray picks come from the visual world and pass the selection filter, while the per-frame
 * picks are cached by UpdatePicking and read later through GetPickedEntities. Game orders leave as
 * commands through the session's sender.
 */
#include "gui/GUIGameControls.h"

#include <cmath>

#include "gd/GdMain.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMiniMapAlerts.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIMouseToolBuildHouse.h"
#include "gui/GUIMouseToolCastSpell.h"
#include "gui/GUIMouseToolFollow.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIMouseToolWaypoints.h"
#include "res/ResBuildingRTS.h"
#include "res/ResMain.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUIPickingCache.h"
#include "gui/GUISelectionFilter.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIThirdPersonController.h"
#include "gui/GUITutorialStates.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "ui/UIDesktop.h"
#include "ui/UISelectionRectangle.h"
#include "ui/UIPressedKeys.h"

CGUIGameControls::CGUIGameControls(CGUIGameWidget* widget, CLogTypeBase* session, bool replay)
    : m_widget(widget), m_session(session), m_replay(replay) {
  // The game data's own checks are made first and stay owned here for the whole lifetime, so
  // m_checks has a target from the start and SetOrderChecks can fall back to them.
  m_gdChecks = std::make_unique<CGUIGdOrderChecks>();
  m_checks = m_gdChecks.get();
  m_picking = std::make_unique<CGUIPickingCache>();
  m_selection = std::make_unique<CGUISelectionManager>(session, replay);
  m_selection->SetOrderChecks(m_checks);
  m_cursors = std::make_unique<CGUIMouseCursorManager>();
  // The tools keep a pointer back to these controls and are made after the picking cache, the
  // selection manager and the cursor manager, which they can reach through it.
  m_selectionTool = std::make_unique<CGUIMouseToolSelection>(this);
  m_buildHouseTool = std::make_unique<CGUIMouseToolBuildHouse>(this);
  m_castSpellTool = std::make_unique<CGUIMouseToolCastSpell>(this);
  m_followTool = std::make_unique<CGUIMouseToolFollow>(this);
  m_crusadeTool = std::make_unique<CGUIMouseToolCrusade>(this);
  m_scoutTool = std::make_unique<CGUIMouseToolScout>(this);
  m_patrolTool = std::make_unique<CGUIMouseToolPatrol>(this);
}

CGUIGameControls::~CGUIGameControls() {
  // The widget outlives this object and holds a bare pointer to the current tool, so it is cleared
  // before the tools are destroyed. A current tool that is not one of these seven is left in
  // place.
  if (m_widget != nullptr) {
    const CGUIMouseTool* current = m_widget->GetCurrentMouseTool();
    const CGUIMouseTool* own[] = {m_selectionTool.get(), m_buildHouseTool.get(), m_castSpellTool.get(),
                                  m_followTool.get(),    m_crusadeTool.get(),    m_scoutTool.get(),
                                  m_patrolTool.get()};
    for (const CGUIMouseTool* tool : own) {
      if (current == tool) m_widget->SetCurrentMouseTool(nullptr);
    }
  }
  // The cast tool is left while the managers and the other controls still exist, whether or not it
  // is current.
  if (m_castSpellTool) m_castSpellTool->Leave();
  // Teardown runs in the reverse order of construction: tools first, then the managers they may
  // still reach through their pointer to these controls.
  m_patrolTool.reset();
  m_scoutTool.reset();
  m_crusadeTool.reset();
  m_followTool.reset();
  m_castSpellTool.reset();
  m_buildHouseTool.reset();
  m_selectionTool.reset();
  m_cursors.reset();
  m_selection.reset();
  m_picking.reset();
  // A key whose release the game never saw must not stay held.
  ClearUIPressedKeys();
}

CLogCmdSender* CGUIGameControls::GetCmdSender() const {
  // Null without a session, so callers have to check the sender before they send.
  return m_session != nullptr ? m_session->GetCmdSender() : nullptr;
}

CGdEntity* CGUIGameControls::GetLocalPlayer() const { return GUIGetLocalPlayer(m_session); }

bool CGUIGameControls::IsPaused() const { return m_widget != nullptr && m_widget->IsPaused(); }

void CGUIGameControls::SetVisualWorld(IGUIVisualWorld* world) {
  // m_world is never null: a null argument selects the built-in null world, which lets the rest of
  // the code call it unchecked.
  m_world = world != nullptr ? world : &m_nullWorld;
  // The third-person controller keeps its own pointer to the world and would go on using the old
  // one. If it does not exist yet, it gets the current world when it is made.
  if (m_thirdPersonController) m_thirdPersonController->SetVisualWorld(m_world);
}

CGUIThirdPersonController& CGUIGameControls::GetThirdPersonController() {
  if (!m_thirdPersonController) m_thirdPersonController = std::make_unique<CGUIThirdPersonController>(GetCmdSender(), m_world);
  return *m_thirdPersonController;
}

void CGUIGameControls::LeaveThirdPerson() {
  // The listener is the tool that entered third person; without one there is nothing to leave.
  if (m_thirdPersonState.listener) m_thirdPersonState.listener->LeaveThirdPerson();
}

void CGUIGameControls::PostSelectEntity(const SGdEntityRef& ref) {
  // With a widget the event is handed over to PostEvent and must not be touched or deleted here
  // afterwards. Without one the current tool handles it immediately and it is deleted here, even
  // when no tool is current.
  auto* event = new CGUIEventSelection(kGUIEventSelect, 0, 0, std::vector<SGdEntityRef>{ref}, 0);
  if (m_widget) {
    m_widget->PostEvent(event);
    return;
  }
  if (CGUIMouseTool* tool = GetCurrentMouseTool()) tool->OnSelectionEvent(event);
  delete event;
}

void CGUIGameControls::SetOrderChecks(const IGUIOrderChecks* checks) {
  // The checks passed in are not owned and must live as long as they are set. The selection
  // manager holds its own pointer, so both have to change together.
  m_checks = checks != nullptr ? checks : m_gdChecks.get();
  m_selection->SetOrderChecks(m_checks);
}

const IGUIOrderChecks& CGUIGameControls::GetOrderChecks() const { return *m_checks; }

// ---- frame ---------------------------------------------------------------------------

void CGUIGameControls::SetCursorPosition(float x, float y, uint32_t buttons) {
  // Nothing sets this back: after the first call the desktop's mouse is ignored for position and
  // buttons alike.
  m_ownCursor = true;
  m_cursorX = x;
  m_cursorY = y;
  m_buttons = buttons;
}

float CGUIGameControls::GetCursorX() const {
  const CUIDesktop* d = CUIDesktop::Instance();
  // The condition groups as (own cursor or no desktop), so the stored value, initially 0, also
  // serves when there is no desktop.
  return m_ownCursor || d == nullptr ? m_cursorX : d->GetMouseX();
}

float CGUIGameControls::GetCursorY() const {
  const CUIDesktop* d = CUIDesktop::Instance();
  return m_ownCursor || d == nullptr ? m_cursorY : d->GetMouseY();
}

uint32_t CGUIGameControls::GetMouseButtons() const {
  const CUIDesktop* d = CUIDesktop::Instance();
  return m_ownCursor || d == nullptr ? m_buttons : d->GetMouseButtons();
}

const CUIWidget* CGUIGameControls::GetWidgetUnderCursor() const {
  if (m_widget == nullptr) return nullptr;
  // Null therefore means that the cursor is over the open game view, or that there is no widget at
  // all.
  const CUIWidget* w = m_widget->GetWidgetAtPoint({GetCursorX(), GetCursorY()});
  // The rubber band and the widget itself are the view, not widgets over it.
  if (w == m_widget || w == m_selectionTool->GetRubberBand()) return nullptr;
  return w;
}

SUIRect CGUIGameControls::GetViewRect() const {
  // Without a widget a view of 1024 by 768 units at the origin stands in.
  return m_widget != nullptr ? m_widget->GetAbsoluteRect() : SUIRect{0.0f, 0.0f, 1024.0f, 768.0f};
}

void CGUIGameControls::UpdatePicking() {
  // Refreshes the list that GetPickedEntities returns; between two calls that list does not follow
  // the cursor or the world.
  m_picking->Update(*m_world, GetPickRay(GetCursorX(), GetCursorY()), GetLocalPlayer());
}

// ---- tools ---------------------------------------------------------------------------

CGUIMouseTool* CGUIGameControls::GetCurrentMouseTool() const {
  // With a widget m_currentTool is neither read nor written, so there is a single record of the
  // current tool.
  return m_widget != nullptr ? m_widget->GetCurrentMouseTool() : m_currentTool;
}

void CGUIGameControls::MakeCurrent(CGUIMouseTool* tool) {
  if (m_widget != nullptr) {
    m_widget->SetCurrentMouseTool(tool);
  } else {
    m_currentTool = tool;
  }
}

void CGUIGameControls::Enter(CGUIMouseTool* tool) {
  // The tool is made current before Activate runs, so code reached from Activate already sees it
  // as the current one.
  MakeCurrent(tool);
  tool->Activate();
}

void CGUIGameControls::ActivateSelectionTool() {
  // Takes away an effect such as the teleport's on its caster; leaving a tool by this route
  // therefore needs no cleanup of its own for it.
  m_world->RemoveToolEffect();
  Enter(m_selectionTool.get());
}

void CGUIGameControls::LeaveBuildHouseTool() {
  // The test makes the call harmless when another tool is current, which ResetMouseTool relies on.
  if (GetCurrentMouseTool() != m_buildHouseTool.get()) return;
  // The ghost belongs to the visual world, not to the tool, so switching tools alone would leave
  // it standing.
  m_world->RemoveBuildingGhost();
  ActivateSelectionTool();
}

void CGUIGameControls::LeaveCastSpellTool() {
  if (GetCurrentMouseTool() != m_castSpellTool.get()) return;
  m_castSpellTool->Leave();
  ActivateSelectionTool();
}

void CGUIGameControls::LeaveScoutTool() {
  if (GetCurrentMouseTool() == m_scoutTool.get()) ActivateSelectionTool();
}

void CGUIGameControls::LeavePatrolTool() {
  // During a replay the patrol tool stays current here, and so also after ResetMouseTool.
  if (GetCurrentMouseTool() == m_patrolTool.get() && !m_replay) ActivateSelectionTool();
}

void CGUIGameControls::LeaveCrusadeTool() {
  if (GetCurrentMouseTool() == m_crusadeTool.get()) ActivateSelectionTool();
}

void CGUIGameControls::ResetMouseTool() {
  // At most one of these acts: the first whose tool is current switches to the selection tool, and
  // the remaining tests then fail.
  LeaveBuildHouseTool();
  LeaveCastSpellTool();
  LeaveScoutTool();
  LeavePatrolTool();
  LeaveCrusadeTool();
}

void CGUIGameControls::ToggleFollowTool() {
  if (m_replay) return;
  // A second toggle and a follow tool that cannot start both end in the selection tool.
  if (GetCurrentMouseTool() == m_followTool.get() || !m_followTool->CanActivate()) {
    ActivateSelectionTool();
    return;
  }
  ResetMouseTool();
  Enter(m_followTool.get());
}

void CGUIGameControls::TogglePatrolTool() {
  if (m_replay) return;
  if (GetCurrentMouseTool() == m_patrolTool.get()) {
    ActivateSelectionTool();
    return;
  }
  // Runs the old tool's own cleanup, such as removing the ghost, before the new tool takes its
  // place.
  ResetMouseTool();
  Enter(m_patrolTool.get());
}

void CGUIGameControls::ToggleCrusadeTool() {
  if (m_replay) return;
  if (GetCurrentMouseTool() == m_crusadeTool.get()) {
    ActivateSelectionTool();
    return;
  }
  ResetMouseTool();
  Enter(m_crusadeTool.get());
}

void CGUIGameControls::ToggleScoutTool() {
  // There is no replay test here, unlike in the other toggles. Both branches only change the
  // current tool, and the shared call at the end activates whichever one it became.
  if (GetCurrentMouseTool() == m_scoutTool.get()) {
    m_world->RemoveToolEffect();
    MakeCurrent(m_selectionTool.get());
  } else {
    ResetMouseTool();
    MakeCurrent(m_scoutTool.get());
  }
  GetCurrentMouseTool()->Activate();
}

void CGUIGameControls::ToggleBuildHouseTool(uint16_t building) {
  if (m_replay) return;
  // Only the same building id switches the tool off. With building 7 active, 7 leaves the tool,
  // while 8 goes on below and replaces the building.
  if (IsBuildHouseToolActive() && m_buildHouseTool->GetBuilding() == building) {
    LeaveBuildHouseTool();
    return;
  }
  // Missing data or an unknown building id returns before anything is switched, so the current
  // tool stays as it was.
  const CResMain* data = CResMain::Instance();
  if (!data) return;
  const auto& table = data->GetBuildingRTSTable();
  const auto it = table.find(building);
  if (it == table.end()) return;
  Enter(m_buildHouseTool.get());
  CGeoVector3 ground;
  PickTerrain(GetCursorX(), GetCursorY(), ground);
  // The record names the model without its extension, as the building's own visual reads it.
  m_world->ShowBuildingGhost(it->second.GetModels().GetMainName() + ".drs", ground, 0.0f);
  m_buildHouseTool->SetBuilding(building);
}

void CGUIGameControls::ToggleCastSpellTool(const SGdEntityRef& caster, uint32_t spell) {
  if (m_replay) return;
  // Caster and spell must both match to switch off. The same caster with another spell, or another
  // caster with the same spell, starts a new cast.
  if (IsCastSpellToolActive() && m_castSpellTool->GetCaster() == caster && m_castSpellTool->GetSpell() == spell) {
    LeaveCastSpellTool();
    return;
  }
  // When a cast is already being aimed, this ends it and removes its effect through the selection
  // tool, before a new effect may be shown below. With another tool current it does nothing.
  LeaveCastSpellTool();
  m_castSpellTool->Activate();
  // The teleport shows where its gathering starts while the target is chosen.
  CGdMain* gd = m_session ? m_session->GetGdMain() : nullptr;
  // A caster that no longer resolves gives null, and the dynamic_cast of null is null too, so the
  // tool still starts but shows no effect.
  const CGdEntity* figure = gd ? gd->GetIdAdministration().GetEntityByRef(caster) : nullptr;
  if (spell == kTeleportSpell && dynamic_cast<const CGdEntityPositioned*>(figure)) {
    m_world->ShowToolEffect(caster, kTeleportEffect);
  }
  m_castSpellTool->SetSpell(caster, spell);
  MakeCurrent(m_castSpellTool.get());
}

bool CGUIGameControls::IsBuildHouseToolActive() const { return GetCurrentMouseTool() == m_buildHouseTool.get(); }

bool CGUIGameControls::IsCastSpellToolActive() const { return GetCurrentMouseTool() == m_castSpellTool.get(); }

uint16_t CGUIGameControls::GetBuildHouseBuildingId() const { return m_buildHouseTool->GetBuilding(); }

uint32_t CGUIGameControls::GetCastSpellId() const { return m_castSpellTool->GetSpell(); }

// ---- camera --------------------------------------------------------------------------

CGeoVector3 CGUIGameControls::GetEntitiesCenter(const std::vector<SGdEntityRef>& refs) const {
  std::vector<const CGdEntityPositioned*> entities;
  if (m_session != nullptr && m_session->GetGdMain() != nullptr) {
    const CGdIdAdministration& ids = m_session->GetGdMain()->GetIdAdministration();
    for (const SGdEntityRef& r : refs) {
      const CGdEntity* e = ids.GetEntityByRef(r);
      // A reference whose entity is gone, or whose id now resolves to another category, is skipped
      // and does not count towards the mean.
      if (e == nullptr || e->GetCategory() != r.category) continue;
      const uint32_t c = e->GetCategory();
      // The static_cast below has no runtime check; this list of categories is what it rests on,
      // so extend it only with categories whose entities are CGdEntityPositioned.
      if (c == kGdCategoryFigure || c == kGdCategoryBuilding || c == kGdCategoryObject ||
          c == kGdCategoryObjectResource) {
        entities.push_back(static_cast<const CGdEntityPositioned*>(e));
      }
    }
  }
  if (entities.empty()) return {};
  double mx = 0.0;
  double mz = 0.0;
  for (const CGdEntityPositioned* e : entities) {
    mx += e->GetPosition().x;
    mz += e->GetPosition().z;
  }
  mx /= double(entities.size());
  mz /= double(entities.size());
  // Returning an entity's own position keeps the target on something real, with its own height,
  // even when the mean falls between scattered groups. With entities at x = 0, 2 and 10 and equal
  // z the mean is 4, the squared distances are 16, 4 and 36, and the one at 2 is returned.
  const CGdEntityPositioned* nearest = entities.front();
  // Negative means no candidate yet, as squared distances are not below zero. The strict
  // comparison keeps the earlier entity on a tie.
  double best = -1.0;
  for (const CGdEntityPositioned* e : entities) {
    const double dx = e->GetPosition().x - mx;
    const double dz = e->GetPosition().z - mz;
    const double d = dx * dx + dz * dz;
    if (best < 0.0 || d < best) {
      best = d;
      nearest = e;
    }
  }
  return nearest->GetPosition();
}

namespace {
bool TutorialStateSet(const CGUIGameWidget* widget, const CGUITutorialStates* own, const char* name) {
  // An existing widget decides alone: if it has no states, nothing is frozen, even when own states
  // were set.
  const CGUITutorialStates* states = widget ? widget->GetTutorialStates() : own;
  return states && states->IsStateSet(name);
}
}  // namespace

bool CGUIGameControls::IsIsoPositionFrozen() const {
  return TutorialStateSet(m_widget, m_tutorialStates, kTutStateFreezeIsoCamPosition);
}

bool CGUIGameControls::IsIsoZoomFrozen() const {
  return TutorialStateSet(m_widget, m_tutorialStates, kTutStateFreezeIsoCamZoom);
}

bool CGUIGameControls::IsCameraFrozen() const {
  const IGUICamera* camera = GetCurrentCamera();
  // The freeze binds only the iso camera; with another kind of camera current, or none, this is
  // false.
  return camera && camera->GetKind() == IGUIVisualWorld::kCameraIso && IsIsoPositionFrozen();
}

void CGUIGameControls::JumpCameraToEntities(const std::vector<SGdEntityRef>& refs) {
  // The tool is reset first, so this happens even when the jump is then refused.
  if (CGUIMouseTool* tool = GetCurrentMouseTool()) tool->Reset(1);
  const CGeoVector3 centre = GetEntitiesCenter(refs);
  // The exact zero point is how GetEntitiesCenter reports that no entity was found, so the camera
  // stays where it is.
  if (centre.x == 0.0f && centre.y == 0.0f && centre.z == 0.0f) return;
  if (IsCameraFrozen()) return;
  if (IGUICamera* camera = GetCurrentCamera()) camera->MoveTo(centre);
}

bool CGUIGameControls::HasDebugControls() const { return m_widget != nullptr && m_widget->GetDebugControls() != 0; }

void CGUIGameControls::JumpCameraToEntity(const SGdEntityRef& ref, uint32_t force) {
  if (CGUIMouseTool* tool = GetCurrentMouseTool()) tool->Reset(force);
  if (m_session == nullptr || m_session->GetGdMain() == nullptr) return;
  const CGdEntity* e = m_session->GetGdMain()->GetIdAdministration().GetEntityByRef(ref);
  // A reference that resolves to an entity of another category is treated as gone.
  if (e == nullptr || e->GetCategory() != ref.category) return;
  // A nonzero force overrides the tutorial's freeze; the list version above has no such way round
  // it.
  if (IsCameraFrozen() && force == 0) return;
  if (IGUICamera* camera = GetCurrentCamera()) {
    camera->MoveTo(static_cast<const CGdEntityPositioned*>(e)->GetPosition());
  }
}

// A minimap click always names a point: the map's corner (0, 0, 0), where a
// drag past the map's edge lands, is a point like any other.
void CGUIGameControls::MoveCameraToPoint(const CGeoVector3& point) {
  if (IsCameraFrozen()) return;
  if (IGUICamera* camera = GetCurrentCamera()) camera->MoveTo(point);
}

// ---- picking -------------------------------------------------------------------------

GUIPickList CGUIGameControls::Filtered(const GUIPickList& picks) const {
  // The filter sees the fog of war flag and the local player as they are at this moment, so the
  // same raw picks can give different results later.
  return CGUISelectionFilter(picks, m_world->IsFOWDisplayFlagSet(), GetLocalPlayer()).Result();
}

bool CGUIGameControls::PickTerrain(float x, float y, CGeoVector3& point) const {
  // Terrain hits skip the selection filter; the return value tells whether point can be used.
  return m_world->IntersectTerrain(GetPickRay(x, y), point);
}

GUIPickList CGUIGameControls::PickEntitiesOnRay(const SGUIRay& ray) const {
  return Filtered(m_world->PickEntities(ray, CGUIPickingCache::kStrictFactor));
}

GUIPickList CGUIGameControls::PickEntitiesInRect(const SGUIScreenRect& rect) const {
  return Filtered(m_world->CollectVisualsInScreenRect(rect));
}

GUIPickList CGUIGameControls::PickEntitiesInView() const { return Filtered(m_world->CollectVisualsInFrustum()); }

const GUIPickList& CGUIGameControls::GetPickedEntities() const { return m_picking->Picks(); }

GUIPickList CGUIGameControls::PickEntitiesInShape(const SGUISphere& sphere) const {
  return Filtered(m_world->CollectVisualsInSphere(sphere));
}

GUIPickList CGUIGameControls::PickEntitiesAroundCamera(float radius) const {
  const IGUICamera* camera = GetCurrentCamera();
  if (camera == nullptr) return {};
  return PickEntitiesInShape({camera->GetLookAtPoint(), radius});
}

// ---- effects --------------------------------------------------------------------------

void CGUIGameControls::PlayUISound(const std::string& file) {
  if (CUIDesktop* d = CUIDesktop::Instance()) d->PlayUISound(file, 1);
}

void CGUIGameControls::PingEntitiesOnMiniMap(const std::vector<SGdEntityRef>& refs) {
  // The alert goes to the position of one of the entities, not to their mean, and only x and z are
  // passed on because the minimap is flat.
  if (refs.empty() || !m_widget) return;
  const CGeoVector3 centre = GetEntitiesCenter(refs);
  m_widget->AddMiniMapAlert(kGUIMiniMapAlertQuickSelect, centre.x, centre.z);
}

bool CGUIGameControls::HasMouseItem() const {
  const CGUIIngameDialogManager* dialogs = m_widget ? m_widget->GetIngameDialogManager() : nullptr;
  return dialogs != nullptr && !dialogs->IsMouseItemEmpty();
}

bool CGUIGameControls::DropMouseItem() {
  // A true result also proves that the widget and its dialog manager exist, which is why the next
  // call uses both unchecked.
  if (!HasMouseItem()) return false;
  m_widget->GetIngameDialogManager()->DropMouseItem();
  return true;
}

void CGUIGameControls::RequestIngameMenu() {
  // Counted before the widget is asked, so the request shows even when there is no widget to open
  // a menu.
  ++m_menuRequests;
  if (m_widget) m_widget->OpenIngameMenu();
}

bool CGUIGameControls::SendGroupHold(uint32_t slot) {
  // Rejecting large slots first also keeps the cast to a signed index from turning negative.
  if (slot >= kGUISlotCount) return false;
  CGUISelection* selection = m_selection->GetSelection(static_cast<int32_t>(slot));
  // The widget's static rule decides from the selection's size and kind and the replay flag, so it
  // works without a widget instance.
  if (!CGUIGameWidget::CanSendGroupHold(selection->GetCount(), static_cast<uint32_t>(selection->GetKind()),
                                        m_replay)) {
    return false;
  }
  CLogCmdSender* sender = GetCmdSender();
  if (sender == nullptr) return false;
  // True means that the order was handed to the sender, not that the figures already hold.
  sender->SendCmdGroupHoldPosition(selection->MakeCommandGroup());
  return true;
}
