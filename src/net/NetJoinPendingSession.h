#pragma once
// A join in progress: collects the players announced during the connect and
// tells its listeners whether the join succeeded.

#include <cstdint>

#include "base/BaseListenerList.h"
#include "net/NetListeners.h"

class CNetJoinPendingSession {
 public:
  virtual ~CNetJoinPendingSession() = default;
  virtual void OnCreatePlayer(uint32_t playerId) = 0;
  virtual void OnDestroyPlayer(uint32_t playerId) = 0;
  // Abandons the join; this object is deleted.
  virtual void Cancel() = 0;
  virtual void NotifySucceeded() {
    m_listeners.Notify([](CNetJoinPendingSessionListener& l) { l.OnJoinSucceeded(); });
  }
  virtual void NotifyFailed(uint32_t reason) {
    m_listeners.Notify([&](CNetJoinPendingSessionListener& l) { l.OnJoinFailed(reason); });
  }

  void AddListener(CNetJoinPendingSessionListener* listener, const char* tag) {
    (void)tag;
    m_listeners.Add(listener);
  }
  void RemoveListener(CNetJoinPendingSessionListener* listener) { m_listeners.Remove(listener); }

 protected:
  CBaseListenerList<CNetJoinPendingSessionListener> m_listeners;
};
