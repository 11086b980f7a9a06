#pragma once
// The desktop's event queue and its routing through the desktop's layer lists.

#include <cstddef>
#include <cstdint>
#include <vector>

class CUIDesktop;
class CUIEvent;

class CUIEventManagerBase {
 public:
  explicit CUIEventManagerBase(CUIDesktop* desktop) : m_desktop(desktop) {}
  virtual ~CUIEventManagerBase();
  CUIEventManagerBase(const CUIEventManagerBase&) = delete;
  CUIEventManagerBase& operator=(const CUIEventManagerBase&) = delete;

  virtual void ProcessEvents() = 0;

  // The queue owns the event from now on.
  void PostEvent(CUIEvent* event);
  // Deletes every queued event, front to back.
  void DeleteQueuedEvents();
  size_t GetQueuedCount() const { return m_queue.size() - m_head; }

 protected:
  // The front event, or null when the queue is empty.
  CUIEvent* PopFront();

  CUIDesktop* m_desktop;

 private:
  // A vector with a read position keeps its capacity between frames.
  std::vector<CUIEvent*> m_queue;
  size_t m_head = 0;
};

class CUIEventManager : public CUIEventManagerBase {
 public:
  using CUIEventManagerBase::CUIEventManagerBase;

  // Queues the due timers' events, then routes until the queue is empty,
  // events posted meanwhile included.
  void ProcessEvents() override;
  // Offers an event to the input-capture, modal and all-events layers and,
  // for an unhandled key, to the keyboard focus.
  int32_t RouteEvent(CUIEvent* event);

 private:
  std::vector<CUIEvent*> m_timerEvents;
};
