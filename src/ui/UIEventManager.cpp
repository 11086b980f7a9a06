/*
 * Keeps posted events in arrival order and hands them to the desktop's widgets, deleting each one
 * after delivery. A pass first queues the events of due timers behind those already waiting, then
 * drains the queue. Broadcasts go straight to the desktop. Other events go through the layer
 * lists, then to the desktop, then to the layers for unhandled events, each stage being tried only
 * when the one before returned 0.
 */
#include "ui/UIEventManager.h"

#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UITimerManager.h"

CUIEventManagerBase::~CUIEventManagerBase() { DeleteQueuedEvents(); }

void CUIEventManagerBase::PostEvent(CUIEvent* event) {
  if (event) m_queue.push_back(event);
}

void CUIEventManagerBase::DeleteQueuedEvents() {
  // A destructor may post again; keep going until nothing is left.
  while (CUIEvent* event = PopFront()) delete event;
}

CUIEvent* CUIEventManagerBase::PopFront() {
  if (m_head >= m_queue.size()) {
    m_queue.clear();
    m_head = 0;
    return nullptr;
  }
  return m_queue[m_head++];
}

void CUIEventManager::ProcessEvents() {
  m_timerEvents.clear();
  CUITimerManager::Instance()->Update(m_timerEvents);
  for (CUIEvent* event : m_timerEvents) PostEvent(event);
  m_timerEvents.clear();
  while (CUIEvent* event = PopFront()) {
    if (event->IsBroadcast()) {
      m_desktop->HandleEvent(event);
    } else if (!RouteEvent(event) && !m_desktop->HandleEvent(event)) {
      const std::vector<CUIWidget*>& unhandled = m_desktop->GetUnhandledEventsLayers();
      for (size_t i = 0; i < unhandled.size(); ++i) unhandled[i]->HandleEvent(event);
    }
    delete event;
  }
}

int32_t CUIEventManager::RouteEvent(CUIEvent* event) {
  const std::vector<CUIWidget*>& capture = m_desktop->GetInputCaptureLayers();
  if (!capture.empty()) {
    // A zero from the front capture layer does not end the routing: the event goes on to the modal
    // and all-events layers.
    if (const int32_t r = capture.front()->HandleEvent(event)) return r;
  }
  int32_t r = 0;
  const std::vector<CUIWidget*>& modal = m_desktop->GetModalLayers();
  if (!modal.empty()) r = modal.front()->HandleEvent(event);
  const std::vector<CUIWidget*>& all = m_desktop->GetAllEventsLayers();
  // The |= still calls the later layers after one has handled the event.
  for (size_t i = 0; i < all.size(); ++i) r |= all[i]->HandleEvent(event);
  const int32_t kind = event->GetKind();
  if (r == 0 && (kind == kUIEventKeyDown || kind == kUIEventKeyUp)) {
    if (CUIWidget* focus = CUIWidget::GetKeyboardFocus()) return focus->HandleEvent(event);
  }
  return r;
}
