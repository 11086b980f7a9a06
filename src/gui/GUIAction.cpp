/*
 * Supplies helpers shared by the actions, reaching sender, player and clock through the owner and
 * giving null or zero without one.
 */
#include "gui/GUIAction.h"

#include "base/BaseFormat.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionMain.h"
#include "log/LogCmdSender.h"

std::u16string CGUIAction::BuildTitleLine() const {
  // The colour's top byte is masked away because the markup writes its own ff: 0xFFE0A543 gives
  // #ffe0a543.
  return FormatPositional(u"<span style=\"text-align:left;color:#ff%1$02x%2$02x%3$02x\">%4%</span><br>",
                          {(m_titleColour >> 16) & 0xFFu, (m_titleColour >> 8) & 0xFFu, m_titleColour & 0xFFu, m_title});
}

CLogCmdSender* CGUIAction::GetCmdSender() const { return m_owner ? m_owner->GetCmdSender() : nullptr; }

CGdPlayerBase* CGUIAction::GetLocalPlayer() const {
  const CLogCmdSender* sender = GetCmdSender();
  return sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
}

float CGUIAction::VisualStepTime() const { return m_owner ? m_owner->GetVisualStepTime() : 0.0f; }
