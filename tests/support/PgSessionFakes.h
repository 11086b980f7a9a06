#pragma once
// A recording stand-in for a room's chat widget.

#include <string>
#include <vector>

#include "gui/GUIPregameChat.h"
#include "ui/UIFactory.h"
#include "ui/UIWidget.h"

// A chat widget of a room's layout that records the session it was bound to;
// tests install it in the desktop's factory under the chat's class name.
class CPgRecordingPregameChat final : public CUIWidget, public IGUIPregameChat {
 public:
  CPgRecordingPregameChat(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {}
  void SetJoinedSession(CNetJoinedSession* session) override { sessions.push_back(session); }
  static CUIWidget* Create(CUIWidget* parent, CXmlHandle& element) {
    return new CPgRecordingPregameChat(parent, element);
  }
  // The factory's first registration of a name wins, and the interface's
  // factory already has the real chat: this one goes before it.
  static void Install(CUIFactory& factory) {
    CUIFactory replaced;  // the toolkit's own classes, which have no chat
    replaced.RegisterClass(IGUIPregameChat::kClassName, &Create);
    for (const CUIFactory::SRegistration& c : factory.GetClasses()) replaced.RegisterClass(c.name, c.creator);
    factory.CopyClasses(replaced);
  }
  std::vector<CNetJoinedSession*> sessions;
};
