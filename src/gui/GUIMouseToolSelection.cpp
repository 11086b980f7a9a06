/*
 * Turns mouse and key events into selections, orders and way-point routes, and passes most of them
 * on to the camera base class afterwards. The left button works through the selection controller,
 * either as a click or as a rubber band. The right button acts through the behavior that the
 * latest Update stored in m_hovered, so clicks depend on Update having run with the cursor in
 * place. An attack click is not carried out at once but waits for the next Update, so that a
 * double click can replace it. Holding a modifier key collects way points, and releasing one sends
 * them as a group order.
 */
#include "gui/GUIMouseToolSelection.h"

#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMouseBehavior.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionController.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIThirdPersonController.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UISelectionRectangle.h"

namespace {
constexpr int32_t kKeyRightCtrl = 75;
constexpr int32_t kKeyLeftCtrl = 76;
constexpr int32_t kKeyRightAlt = 77;
constexpr int32_t kKeyLeftAlt = 78;
constexpr int32_t kKeyRightShift = 79;
constexpr int32_t kKeyLeftShift = 80;
constexpr int32_t kKeyEscape = 48;
constexpr int32_t kKeyF1 = 36;
constexpr int32_t kKeyF8 = 43;
constexpr const char* kConfigTag = "CGUIMouseToolSelection::CGUIMouseToolSelection (config)";

// Relies on the six modifier codes being contiguous, 75 to 80, with right Ctrl lowest and left
// Shift highest: 77 passes, Escape at 48 does not.
bool IsModifierKey(int32_t key) { return key >= kKeyRightCtrl && key <= kKeyLeftShift; }
}  // namespace

// The band has one of two owners. With a game widget it becomes that widget's child and m_ownBand
// stays null; without one m_ownBand holds it. Either way m_band is set, so the other methods use
// it without a null test.
CGUIMouseToolSelection::CGUIMouseToolSelection(CGUIGameControls* controls) : CGUIMouseToolScroll(controls) {
  CGUIGameWidget* widget = controls->GetWidget();
  if (widget != nullptr) {
    m_band = new CUISelectionRectangle("gui_selection_rect", u"", SUIRect{0, 0, 0, 0}, nullptr);
    widget->AddChild(m_band);
  } else {
    m_ownBand = std::make_unique<CUISelectionRectangle>();
    m_band = m_ownBand.get();
  }
  m_behaviors = GUIMakeMouseBehaviors(controls);
  // m_attack is a plain pointer into m_behaviors, kept so that clicks can tell the attack behavior
  // from the others. It is valid only as long as that list is unchanged.
  for (const auto& b : m_behaviors) {
    if (dynamic_cast<CGUIMouseBehaviorAttack*>(b.get()) != nullptr) m_attack = b.get();
  }
  m_controller = std::make_unique<CGUISelectionControllerDefault>(controls, &controls->GetSelectionManager());
  if (CConfig* c = CConfig::Instance()) c->AddListener(this, kConfigTag);
}

CGUIMouseToolSelection::~CGUIMouseToolSelection() {
  if (CConfig* c = CConfig::Instance()) c->RemoveListener(this);
  m_controller.reset();
  m_behaviors.clear();
  // A null m_ownBand means the band was added to the widget, so it has to be taken out there. A
  // band of the tool's own is freed by its unique_ptr.
  if (m_ownBand == nullptr && m_band != nullptr) {
    if (CGUIGameWidget* widget = m_controls->GetWidget()) widget->RemoveChild(m_band, 1);
  }
}

SGUIScreenRect CGUIMouseToolSelection::GetBandRect() const {
  const SUIRect& r = m_band->GetRect();
  return {r.left, r.top, r.right, r.bottom};
}

void CGUIMouseToolSelection::Activate() {
  SetCursor("Default_Cursor");
  ShowCursor(1);
  m_wayPoints.clear();
  m_controls->DropMouseItem();
}

// Carries out a held attack click. The click's event is gone by now, so a right-button release is
// rebuilt from the stored point and modifiers. The order goes to the selection active at this
// moment, not the one at the time of the click.
void CGUIMouseToolSelection::FlushAttack() {
  if (!m_attackPending) return;
  m_attackPending = false;
  const CUIMouseEvent e(kUIEventRightUp, m_attackPoint, {}, 0, m_attackModifiers, 0);
  m_attack->Act(&e, *m_controls->GetSelectionManager().GetSelection(kGUISlotActive), 0);
}

void CGUIMouseToolSelection::Update() {
  // Runs before anything else, so a single attack click waits no longer than until the next
  // Update.
  FlushAttack();
  m_hovered = nullptr;
  m_controller->Update();
  const bool band = m_band->IsShowing();
  SetRubberBand(band ? 1 : 0);
  CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  if (band) {
    // A left release while another button is held fails the zero-buttons test in OnClick and
    // leaves the band open. It is then closed here, with nothing selected.
    if ((m_controls->GetMouseButtons() & kUIButtonLeft) != 0) {
      m_controller->OnRectangleDrag(GetBandRect(), kGUISlotHover);
    } else {
      m_band->End();
    }
  } else {
    const CUIWidget* overWidget = m_controls->GetWidgetUnderCursor();
    const int32_t moved = IsCameraMoved();
    const int32_t scrolling = IsScrolling();
    m_controller->OnHover(kGUISlotHover, overWidget != nullptr ? 1 : 0, moved, scrolling);
    // While the camera moves, turns or scrolls, m_hovered stays null and the cursor is left as it
    // is.
    if (moved == 0 && IsRotating() == 0 && scrolling == 0) {
      std::string cursor;
      // The first behavior that can act wins, so the order of the list is the order of priority.
      for (const auto& b : m_behaviors) {
        if (b->CanAct(active, cursor)) {
          m_hovered = b.get();
          break;
        }
      }
      // Away from widgets a behavior's cursor beats the way-point cursor. Over a widget the
      // behavior's cursor is dropped, and a clickable widget beats the way-point cursor too.
      if (cursor.empty() || overWidget != nullptr) {
        cursor = m_wayPointMode != kNone ? "Waypoint_Cursor" : "Default_Cursor";
        if (overWidget != nullptr && overWidget->IsClickable()) cursor = "Active_Cursor";
      }
      SetCursor(cursor);
    }
  }
  CGUIMouseToolScroll::Update();
}

int32_t CGUIMouseToolSelection::OnMouseDown(const CUIMouseEvent* e) {
  if (e->GetKind() == kUIEventLeftDown) {
    // The band starts only when left is the sole button down. A right or middle press cancels it.
    if (e->GetButtons() == kUIButtonLeft) m_band->Begin(e->GetPosition());
  } else if (e->GetKind() == kUIEventRightDown || e->GetKind() == kUIEventMiddleDown) {
    if (m_band->IsActive()) m_band->End();
  }
  return CGUIMouseToolScroll::OnMouseDown(e);
}

int32_t CGUIMouseToolSelection::OnMouseMove(const CUIMouseEvent* e) {
  if (m_band->IsActive() && e->GetButtons() == kUIButtonLeft) m_band->DragTo(e->GetPosition());
  return CGUIMouseToolScroll::OnMouseMove(e);
}

int32_t CGUIMouseToolSelection::OnClick(const CUIMouseEvent* e) {
  if (e->GetKind() == kUIEventLeftUp && e->GetButtons() == 0) {
    // A band that was begun but is not showing counts as a plain click. During the drag the
    // controller is given the hover slot; only the release addresses the active slot.
    if (m_band->IsShowing()) {
      m_controller->OnRectangleRelease(GetBandRect(), e, kGUISlotActive);
    } else {
      m_controller->OnClick(e, kGUISlotActive);
    }
    m_band->End();
  } else if (e->GetKind() == kUIEventRightUp) {
    if (m_band->IsActive()) {
      m_band->End();
      m_controller->ClearSelection(kGUISlotHover);
    } else if (IsCameraMoved() == 0) {
      CGeoVector3 point;
      CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
      // Way-point mode takes the click before any order. Once the list holds kMaxWayPoints the
      // click is still used up, but no point is added. If no terrain is hit, the click falls
      // through to the cases below.
      if (m_wayPointMode != kNone && m_controls->PickTerrain(e->GetX(), e->GetY(), point)) {
        if (m_wayPoints.size() < kMaxWayPoints) m_wayPoints.push_back({point.x, point.z});
        m_controls->GetVisualWorld().ShowWaypoints(m_wayPoints);
      } else if (m_controls->DropMouseItem()) {
        // An item on the mouse is put back instead of ordering.
      } else if (m_hovered != nullptr && m_hovered == m_attack) {
        // An attack still waiting is sent first, since the new click overwrites its point and
        // modifiers.
        FlushAttack();
        m_attackPending = true;
        m_attackPoint = e->GetPosition();
        m_attackModifiers = e->GetModifiers();
      } else if (m_hovered != nullptr) {
        m_hovered->Act(e, active, 0);
      }
    }
  }
  return CGUIMouseToolScroll::OnClick(e);
}

int32_t CGUIMouseToolSelection::OnDoubleClick(const CUIMouseEvent* e) {
  if (e->GetKind() == kUIEventDoubleLeft) {
    if (!m_band->IsShowing()) m_controller->OnDoubleClick(e, kGUISlotActive);
  } else if (e->GetKind() == kUIEventDoubleRight) {
    if (m_hovered != nullptr && m_hovered == m_attack) {
      // Dropping the waiting single click keeps the double click from giving two attack orders.
      // The last argument, 1 here and 0 in FlushAttack, tells the behavior which of the two it
      // was.
      m_attackPending = false;
      m_hovered->Act(e, *m_controls->GetSelectionManager().GetSelection(kGUISlotActive), 1);
    }
  }
  return 1;
}

void CGUIMouseToolSelection::ClearWayPoints() {
  m_wayPoints.clear();
  m_wayPointMode = kNone;
}

// With own figures selected, each modifier press starts a fresh route and sets its mode. Any other
// key cancels the route, while a modifier pressed without own figures leaves it alone.
int32_t CGUIMouseToolSelection::OnKeyDown(const CUIKeyboardEvent* e) {
  const int32_t key = e->GetKey();
  const CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  const bool ownFigures = active.GetCount() != 0 && active.GetKind() == kGUIKindOwnFigure;
  if (IsModifierKey(key)) {
    if (ownFigures) {
      ClearWayPoints();
      if (key == kKeyRightCtrl || key == kKeyLeftCtrl) m_wayPointMode = kCrusade;
      if (key == kKeyRightShift || key == kKeyLeftShift) m_wayPointMode = kScout;
      if (key == kKeyRightAlt || key == kKeyLeftAlt) m_wayPointMode = kPatrol;
    }
  } else {
    ClearWayPoints();
  }
  // Another key pressed after Escape clears the mark, so the later release of Escape does nothing.
  m_escapePressed = key == kKeyEscape ? 1 : 0;
  return CGUIMouseToolScroll::OnKeyDown(e);
}

// The command group is made only after the order check has passed. The route is cleared in every
// case, even when it was empty or refused.
void CGUIMouseToolSelection::SendWayPoints() {
  CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  if (!m_wayPoints.empty() && active.GetCount() != 0 && active.GetKind() == kGUIKindOwnFigure &&
      m_controls->GetOrderChecks().CheckCmdGroupGoto(active.GetEntityIds(), m_wayPoints) != 0) {
    const uint16_t group = active.MakeCommandGroup();
    m_controls->GetCmdSender()->SendCmdGroupGoto(group, m_wayPoints, static_cast<uint8_t>(m_wayPointMode), 1, 0);
  }
  ClearWayPoints();
}

int32_t CGUIMouseToolSelection::OnKeyUp(const CUIKeyboardEvent* e) {
  const int32_t key = e->GetKey();
  // Any modifier release sends the route, not just that of the key that began it: Ctrl down, Shift
  // down, Ctrl up sends the points set since Shift as kScout.
  if (IsModifierKey(key) && m_wayPointMode != kNone) {
    SendWayPoints();
  } else if (key == kKeyEscape && m_escapePressed != 0) {
    // A replay has no in-game menu: Escape leaves it, as its controls' button does.
    if (m_controls->IsReplay()) {
      if (m_controls->GetWidget()) m_controls->GetWidget()->LeaveReplay();
    } else if (m_controls->GetLocalPlayer() != nullptr && !m_controls->HasMouseItem()) {
      // With an item on the mouse the menu stays shut: a right click puts the item down.
      m_controls->RequestIngameMenu();
      if (IsRotating() != 0 || IsScrolling() != 0) {
        StopCameraDrag();
        SetRotating(0);
        SetScrolling(0);
      }
    }
  }
  // Cleared on the release of any key, so Escape counts only when no other key goes up between its
  // press and its release.
  m_escapePressed = 0;
  m_controller->OnKey(e, ThirdPersonFlag());
  return CGUIMouseToolScroll::OnKeyUp(e);
}

void CGUIMouseToolSelection::OnSelectionEvent(const CGUIEventSelection* e) {
  if (e != nullptr) m_controller->OnSelectionEvent(e->Entities());
}

void CGUIMouseToolSelection::OnDetailViewClick(const CGUIEventDetailView* e) {
  if (e != nullptr) {
    m_controller->OnDetailViewClick(e->Entities(), static_cast<int32_t>(e->GetMouseKind()),
                                    static_cast<uint32_t>(e->GetArgument()));
  }
}

void CGUIMouseToolSelection::OnTopBarEvent(const CGUIEventTopBar* e) {
  if (e == nullptr) return;
  // The group button's slot rides in the event's second value.
  m_controller->OnPartyEvent(e->GetKind(), e->Entities(), static_cast<int32_t>(e->GetMouseKind()),
                             static_cast<uint32_t>(e->GetArgument()), static_cast<int32_t>(e->GetSecondValue()));
}

void CGUIMouseToolSelection::OnGuiEvent(const CGUIEvent* e) {
  if (e != nullptr) m_controller->OnBuildingRoleEvent(e->GetKind());
}

void CGUIMouseToolSelection::OnDetailViewCommand(const CGUIEvent* e) {
  const auto* view = dynamic_cast<const CGUIEventDetailView*>(e);
  // A null event and one of another type both end here, and the base class does not see them
  // either.
  if (view == nullptr) return;
  m_controller->OnNextEnemyButton(static_cast<int32_t>(view->GetMouseKind()),
                                  static_cast<uint32_t>(view->GetArgument()), ThirdPersonFlag());
  CGUIMouseToolScroll::OnDetailViewCommand(e);
}

int32_t CGUIMouseToolSelection::ThirdPersonFlag() const {
  return m_controls->GetThirdPersonController().GetFigure() != nullptr ? 1 : 0;
}

// Shared start of cutscene and dialog mode: camera drag, third person and band all end before the
// controller is told. Leaving the mode only informs the controller; third person is not entered
// again here.
void CGUIMouseToolSelection::StopForMode() {
  StopCameraDrag();
  LeaveThirdPerson();
  m_band->End();
}

void CGUIMouseToolSelection::EnterCutsceneMode() {
  StopForMode();
  m_controller->OnCutsceneBegin();
}

void CGUIMouseToolSelection::EnterDialogMode() {
  StopForMode();
  m_controller->OnDialogBegin();
}

void CGUIMouseToolSelection::LeaveCutsceneMode() { m_controller->OnCutsceneEnd(); }

void CGUIMouseToolSelection::LeaveDialogMode() { m_controller->OnDialogEnd(); }

// Works without m_hovered, since the target is a map point and not what lies under the cursor. The
// goto behaviors are asked through their own mini-map test.
void CGUIMouseToolSelection::OnMiniMapCommand(const CGUIEventMiniMap* e) {
  if (e == nullptr) return;
  CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  for (const auto& b : m_behaviors) {
    auto* go = dynamic_cast<CGUIMouseBehaviorGoto*>(b.get());
    if (go != nullptr && go->CanActOnMiniMap(active)) {
      const SGUIPoint3& p = e->GetPoint();
      go->ActOnMiniMap(CGeoVector3{p.x, p.y, p.z}, active);
    }
  }
}

int32_t CGUIMouseToolSelection::OnKeyRepeat(const CUIKeyboardEvent* e) {
  const int32_t key = e->GetKey();
  if (e->GetModifiers() != 0 || m_controls->IsPaused() || m_controls->GetLocalPlayer() == nullptr) return 0;
  if (key >= 0 && key <= 9) {
    // Key 0 stands for the last group, the others count from the first: key 3 gives
    // kGUISlotFirstGroup + 2. Only the camera moves; the selection stays as it is.
    const int32_t slot = key == 0 ? kGUISlotLastGroup : kGUISlotFirstGroup + key - 1;
    const GUIEntityRefSet refs = m_controls->GetSelectionManager().GetEntities(slot);
    if (!refs.empty()) m_controls->JumpCameraToEntities(std::vector<SGdEntityRef>(refs.begin(), refs.end()));
  } else if (key >= kKeyF1 && key <= kKeyF8) {
    // F1 the avatar, F2-F8 the heroes in party order, selected or not.
    const auto* player = dynamic_cast<const CGdPlayerBase*>(m_controls->GetLocalPlayer());
    const CGdIdAdministration* registry = GetGdIdAdministration();
    if (player == nullptr || registry == nullptr) return 0;
    // Hero indices start at 0 with F2: code 37 gives 37 - 36 - 1 = 0, and F8 at 43 gives 6. An id
    // of 0 or one the registry does not know leaves the camera where it is.
    const uint32_t id = key == kKeyF1 ? player->GetAvatarFigure()
                                      : player->GetHeroFigure(static_cast<uint16_t>(key - kKeyF1 - 1));
    if (const CGdEntity* figure = id != 0 ? registry->GetEntity(id) : nullptr) {
      m_controls->JumpCameraToEntity(figure->GetRef(), 0);
    }
  }
  return 0;
}

void CGUIMouseToolSelection::OnBroadcast(void* /*data*/) {
  // The controller's markers are wanted only while no route is being entered. The flag is set
  // before the update so that the update can use it.
  m_controller->SetWaypointMarkersWanted(m_wayPointMode == kNone ? 1 : 0);
  m_controller->UpdateWaypointMarkers();
}

// Writes one zero byte ahead of the base class's data. Load must read exactly that byte first, or
// everything after it would be read out of place. The route and a waiting attack are not saved.
void CGUIMouseToolSelection::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 0);
  CGUIMouseToolScroll::Save(out);
}

void CGUIMouseToolSelection::Load(CBaseStreamInput& in) {
  (void)StreamRead<uint8_t>(in);
  m_controller->SetMarksHidden(0);
  CGUIMouseToolScroll::Load(in);
}
