#pragma once
// The three listener interfaces through which the connection, a hosted or
// joined session and a join in progress report their events. Every operation
// does nothing by default: a listener overrides what it needs.

#include <cstdint>

#include "net/NetTypes.h"

class CBaseMemoryStreamInput;
class CNetMsg;

// Registered with the connection. The session list operations run on the main
// thread; OnConnectRequest runs on the network thread, under the connection's
// lock, and must not wait for the main thread.
class CNetConnectionListenerDPlay {
 public:
  virtual ~CNetConnectionListenerDPlay() = default;
  // An answer came from a session not listed yet.
  virtual void OnSessionFound(SNetGuid instance) { (void)instance; }
  // A listed session answered again.
  virtual void OnSessionUpdated(SNetGuid instance) { (void)instance; }
  // A listed session gave no answer for more than 10000 ms and was removed.
  virtual void OnSessionLost(SNetGuid instance) { (void)instance; }
  // A player asks to join the hosted session: read its connect data and set
  // the reason, 0 to accept; another value rejects and goes to the joiner.
  virtual void OnConnectRequest(CBaseMemoryStreamInput& connectData, uint32_t& reason) {
    (void)connectData;
    (void)reason;
  }
};

// Registered with a hosted or joined session; called on the main thread.
class CNetJoinedSessionListener {
 public:
  virtual ~CNetJoinedSessionListener() = default;
  // After the player was added to the session's list.
  virtual void OnPlayerJoined(uint32_t playerId) { (void)playerId; }
  // After the player was removed; also for an id the session did not know.
  virtual void OnPlayerLeft(uint32_t playerId) { (void)playerId; }
  // After the player's name, flags and peer data were read again.
  virtual void OnPlayerInfoChanged(uint32_t playerId) { (void)playerId; }
  virtual void OnMessage(uint32_t senderId, const CNetMsg& msg) {
    (void)senderId;
    (void)msg;
  }
  // The receiver has taken the send whose handle SendTo returned.
  virtual void OnSendComplete(uint32_t sendHandle) { (void)sendHandle; }
  // The session ended: the transport's result, or 0 when the local host stopped.
  virtual void OnSessionTerminated(uint32_t result) { (void)result; }
  // The local side is leaving the session.
  virtual void OnSessionLeft() {}
};

// Registered with a join in progress; called on the main thread.
class CNetJoinPendingSessionListener {
 public:
  virtual ~CNetJoinPendingSessionListener() = default;
  virtual void OnJoinFailed(uint32_t reason) { (void)reason; }
  // The joined session is created right after this returns.
  virtual void OnJoinSucceeded() {}
};
