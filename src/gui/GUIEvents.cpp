/*
 * Holds the load event's copy of the game setup and drains the queue, passing each event to the
 * owning widget's HandleEvent.
 */
#include "gui/GUIEvents.h"

#include "log/LogGameSetup.h"
#include "ui/UIDesktop.h"
#include "ui/UIWidget.h"

CGUIEventLoadMap::CGUIEventLoadMap(const std::string& mapPath, const SGameSetup& setup, int32_t argument)
    : CGUIEvent(kGUIEventLoadMap, argument), m_mapPath(mapPath), m_setup(std::make_unique<SGameSetup>(setup)) {}

// Defined here because unique_ptr needs the complete SGameSetup to delete it, and the header just
// forward-declares that type.
CGUIEventLoadMap::~CGUIEventLoadMap() = default;

SGameSetup CGUIEventLoadMap::GetSetup() const { return *m_setup; }

CGUIEventManager::CGUIEventManager(CUIWidget* owner) : CUIEventManagerBase(CUIDesktop::Instance()), m_owner(owner) {}

void CGUIEventManager::ProcessEvents() {
  while (CUIEvent* event = PopFront()) {
    // Owned here from now on: a handler that throws must not leak it.
    std::unique_ptr<CUIEvent> owned(event);
    m_owner->HandleEvent(event);
  }
}
