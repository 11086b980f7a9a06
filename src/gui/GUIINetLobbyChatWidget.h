#pragma once
// The Internet lobby's chat panel, one instance shared by every layout that
// places it. Until the lobby exists it is an empty panel.
//
// A layout does not hold the panel itself but a slot widget that lends it
// its place: a widget has one parent and is deleted with it, and the panel
// must outlive every layout that showed it. The widget factory that made the
// slots ends the panel (DestroyInstance) at the end of the application cycle.

#include "ui/UIWidget.h"

class CGUIINetLobbyChatWidget final : public CUIWidget {
 public:
  static constexpr const char* kName = "GUIINetLobbyChatWidget";

  // The shared panel, or null before the first layout asked for it.
  static CGUIINetLobbyChatWidget* GetInstance();
  // The shared panel, built on the first call.
  static CGUIINetLobbyChatWidget* Acquire();
  // Takes the panel off whatever holds it and deletes it.
  static void DestroyInstance();

  ~CGUIINetLobbyChatWidget() override;

 private:
  CGUIINetLobbyChatWidget();
};

// The place of the shared panel in one layout: it takes the panel over while
// it lives (sized to itself) and hands it back, undeleted, when it goes.
class CGUISharedWidgetSlot final : public CUIWidget {
 public:
  CGUISharedWidgetSlot(CUIWidget* parent, CXmlHandle& element, CUIWidget* shared);
  ~CGUISharedWidgetSlot() override;
  CUIWidget* GetShared() const { return m_shared; }

 private:
  CUIWidget* m_shared;
};
