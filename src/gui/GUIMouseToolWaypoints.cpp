/*
 * Collects a route for the selected own figures from mouse clicks and sends it as one order.
 * OnClick passes screen positions to AddPoint, which turns each into a free ground spot in
 * m_points; a left click then calls Send and hands over to the selection tool. OnBroadcast shows
 * the same list in the visual world, and Activate empties it for the next route.
 */
#include "gui/GUIMouseToolWaypoints.h"

#include <algorithm>

#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdFreeSpot.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "ui/UIEvent.h"

namespace {
// The smallest ring step of the free-spot search.
constexpr float kMinSpotStep = 0.1f;
}  // namespace

CGUIMouseToolWaypointsRegistered::CGUIMouseToolWaypointsRegistered(CGUIGameControls* controls, const char* tag)
    : CGUIMouseToolWaypoints(controls) {
  if (CConfig* c = CConfig::Instance()) c->AddListener(this, tag);
}

CGUIMouseToolWaypointsRegistered::~CGUIMouseToolWaypointsRegistered() {
  if (CConfig* c = CConfig::Instance()) c->RemoveListener(this);
}

const char* CGUIMouseToolWaypoints::GetWaypointCursor() const {
  switch (GetWaypointMode()) {
    case 3: return "Waypoint_Crusade_Cursor";
    case 4: return "Waypoint_Scout_Cursor";
    case 5: return "Waypoint_Patrol_Cursor";
    default: return "Waypoint_Cursor";
  }
}

void CGUIMouseToolWaypoints::Activate() {
  ShowCursor(1);
  // Leaving the tool does not empty the list, so without this the points of the last route would
  // be sent again with the new one.
  m_points.clear();
  m_controls->DropMouseItem();
}

void CGUIMouseToolWaypoints::Update() {
  if (IsDragFree() && !SetCursorOverWidget()) SetCursor(GetWaypointCursor());
  CGUIMouseToolScroll::Update();
}

void CGUIMouseToolWaypoints::AddPoint(float x, float y) {
  CGeoVector3 hit;
  if (!m_controls->PickTerrain(x, y, hit)) return;
  CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  // The count test also guards the dereference of begin() below, which an empty selection would
  // make invalid.
  if (active.GetCount() == 0 || active.GetKind() != kGUIKindOwnFigure) return;
  CLogTypeBase* session = m_controls->GetSession();
  if (!session || !session->GetGdMain()) return;
  const auto* figure =
      dynamic_cast<const CGdFigure*>(session->GetGdMain()->GetIdAdministration().GetEntityByRef(
          *active.Entities().begin()));
  if (!figure) return;
  SGdPoint2 spot;
  // The floor keeps a tiny or zero radius from giving the search no step: a radius of 0.04
  // searches in steps of 0.1, one of 0.6 in steps of 0.6.
  const float step = std::max(figure->GetCylinderRadius(), kMinSpotStep);
  if (!FindFreeSpotForFigure(*figure, step, {hit.x, hit.z}, {0.0f, kSpotRadius}, spot, true)) return;
  m_points.push_back(spot);
  m_controls->PlayUISound(kGotoSound);
}

void CGUIMouseToolWaypoints::Send() {
  CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  CLogCmdSender* sender = m_controls->GetCmdSender();
  if (sender && !m_points.empty() && active.GetCount() != 0 && active.GetKind() == kGUIKindOwnFigure &&
      m_controls->GetOrderChecks().CheckCmdGroupGoto(active.GetEntityIds(), m_points) != 0) {
    sender->SendCmdGroupGoto(active.MakeCommandGroup(), m_points, GetWaypointMode(), IsOneWay(), 0);
  }
}

int32_t CGUIMouseToolWaypoints::OnClick(const CUIMouseEvent* e) {
  // Right clicks stop at nine points so that the closing left click still has room for the tenth.
  // A right button released after moving the camera adds nothing.
  if (e->GetKind() == kUIEventRightUp && IsCameraMoved() == 0 && m_points.size() < kMaxPoints - 1) {
    AddPoint(e->GetX(), e->GetY());
  } else if (e->GetKind() == kUIEventLeftUp) {
    // AddPoint may find no spot and add nothing; Send then still goes out with the points
    // collected before.
    if (m_points.size() < kMaxPoints) AddPoint(e->GetX(), e->GetY());
    Send();
    m_controls->ActivateSelectionTool();
  }
  return CGUIMouseToolScroll::OnClick(e);
}

void CGUIMouseToolWaypoints::OnBroadcast(void* /*data*/) { m_controls->GetVisualWorld().ShowWaypoints(m_points); }

int32_t CGUIMouseToolWaypoints::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() == kGUIKeyEscape) m_controls->ActivateSelectionTool();
  return CGUIMouseToolScroll::OnKeyUp(e);
}
