/*
 * Gives the figures in the active selection slot the order to follow another figure. Update stores
 * the figure under the cursor each frame and shows by the cursor whether the order checks accept
 * it. OnClick sends the order for that stored id and hands back to the selection tool, as Escape
 * and a right click do without an order.
 */
#include "gui/GUIMouseToolFollow.h"

#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "ui/UIEvent.h"

namespace {
constexpr const char* kFollowConfigTag = "CGUIMouseToolFollow::CGUIMouseToolFollow (config)";
}  // namespace

CGUIMouseToolFollow::CGUIMouseToolFollow(CGUIGameControls* controls) : CGUIMouseToolScroll(controls) {
  if (CConfig* c = CConfig::Instance()) c->AddListener(this, kFollowConfigTag);
}

CGUIMouseToolFollow::~CGUIMouseToolFollow() {
  if (CConfig* c = CConfig::Instance()) c->RemoveListener(this);
}

bool CGUIMouseToolFollow::CanActivate() const {
  const CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  return active.GetCount() != 0 && active.GetKind() == kGUIKindOwnFigure;
}

void CGUIMouseToolFollow::Activate() {
  ShowCursor(1);
  m_controls->DropMouseItem();
}

// Serves both the cursor and the click, so the two agree on what is possible. Id 0 means that no
// figure is hovered and is refused before the order check.
bool CGUIMouseToolFollow::CanFollow(uint32_t figure) const {
  const CGdEntity* player = m_controls->GetLocalPlayer();
  CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  return player && figure != 0 &&
         m_controls->GetOrderChecks().CheckCmdGroupFollow(player->GetId(), active.GetEntityIds(), figure) != 0;
}

void CGUIMouseToolFollow::Update() {
  if (!CanActivate()) m_controls->ActivateSelectionTool();
  if (!m_controls->GetLocalPlayer()) return;
  m_hovered = 0;
  // Picks of other categories are passed over, so a building in front does not block: the picks
  // building, figure 12 give 12. With no figure among them m_hovered stays 0.
  for (const SGUIPick& pick : m_controls->GetPickedEntities()) {
    if (pick.entity && pick.entity->GetCategory() == kGdCategoryFigure) {
      m_hovered = pick.entity->GetId();
      break;
    }
  }
  if (IsDragFree() && !SetCursorOverWidget()) {
    SetCursor(CanFollow(m_hovered) ? "Follow_Possible_Cursor" : "Follow_Impossible_Cursor");
  }
  CGUIMouseToolScroll::Update();
}

int32_t CGUIMouseToolFollow::OnClick(const CUIMouseEvent* e) {
  if (!CanActivate()) m_controls->ActivateSelectionTool();
  if (!m_controls->GetLocalPlayer()) return 1;
  if (e->GetKind() == kUIEventLeftUp && e->GetModifiers() == 0 && e->GetButtons() == 0) {
    CLogTypeBase* session = m_controls->GetSession();
    // The id dates from the last Update, and the figure may have gone since.
    const bool exists = m_hovered != 0 && session && session->GetGdMain() &&
                        session->GetGdMain()->GetIdAdministration().GetEntity(m_hovered) != nullptr;
    CLogCmdSender* sender = m_controls->GetCmdSender();
    if (exists && sender && CanFollow(m_hovered)) {
      CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
      sender->SendCmdGroupFollow(active.MakeCommandGroup(), m_hovered);
      // Reached only after the order was sent; a refused click keeps the tool active.
      m_controls->ActivateSelectionTool();
    }
  } else if (e->GetKind() == kUIEventRightUp && IsCameraMoved() == 0) {
    m_controls->ActivateSelectionTool();
  }
  return CGUIMouseToolScroll::OnClick(e);
}

int32_t CGUIMouseToolFollow::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() == kGUIKeyEscape) m_controls->ActivateSelectionTool();
  return CGUIMouseToolScroll::OnKeyUp(e);
}
