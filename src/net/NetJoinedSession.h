#pragma once
// The session while the local side hosts it or is joined to it: sending,
// the players, and the listeners that hear of joins, leaves and messages.
// The connection feeds it the transport's events on the main thread.

#include <cstdint>
#include <vector>

#include "base/BaseListenerList.h"
#include "net/NetListeners.h"

class CBaseStreamOutput;
class CBaseMemoryStreamInput;
class CNetMsg;
class CNetPlayer;

class CNetJoinedSession {
 public:
  virtual ~CNetJoinedSession() = default;

  // Guaranteed sends; the result is the send handle, 0 when nothing was sent.
  virtual uint32_t SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                             uint32_t context) = 0;
  virtual uint32_t SendTo(uint32_t playerId, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                          uint32_t context) = 0;
  // To the host player id: on a client that id is 0, so the message reaches
  // every player, the sender included; on the host it reaches the host.
  virtual uint32_t SendToHost(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                              uint32_t context) {
    return SendTo(GetHostPlayerId(), channel, kind, payload, context);
  }
  // Null on a client.
  virtual CNetPlayer* GetHostPlayer() = 0;
  virtual CNetPlayer* GetLocalPlayer() = 0;
  virtual CNetPlayer* FindPlayer(uint32_t playerId) = 0;
  // The players stay the session's.
  virtual std::vector<CNetPlayer*> GetPlayers() = 0;
  virtual uint32_t GetLocalPlayerId() const = 0;
  virtual uint32_t GetHostPlayerId() const = 0;
  virtual void OnPeerInfo(uint32_t playerId) = 0;
  virtual bool IsHost() const = 0;
  // The application data as it was when the session was created.
  virtual void GetApplicationData(CBaseStreamOutput& out) = 0;
  virtual void SetApplicationData(const CBaseMemoryStreamInput& data) = 0;
  virtual void SetMaxPlayers(uint8_t count) = 0;
  // On the host: refuse further joins and ignore player announcements.
  // Returns IsHost.
  virtual bool Close() = 0;
  virtual bool IsClosed() const = 0;
  virtual bool HasHostRights(CNetPlayer* player) {
    (void)player;
    return IsHost();
  }
  virtual void OnCreatePlayer(uint32_t playerId) = 0;
  virtual void OnDestroyPlayer(uint32_t playerId) = 0;
  virtual void OnReceive(uint32_t senderId, const CNetMsg& msg) {
    m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnMessage(senderId, msg); });
  }
  virtual void OnSendComplete(uint32_t sendHandle) {
    m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnSendComplete(sendHandle); });
  }
  virtual void OnTerminate(uint32_t result) {
    m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnSessionTerminated(result); });
  }
  // On the host, for any player but the local one.
  virtual void KickPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) = 0;
  virtual void BanPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) = 0;
  virtual void OnFrame() {}
  // Tells the listeners, then leaves; this object is deleted.
  virtual void Leave() = 0;
  // Tells the listeners (result 0), then stops hosting; this object is deleted.
  virtual void Stop() = 0;

  // The tag names the registering site; it is not interpreted.
  void AddListener(CNetJoinedSessionListener* listener, const char* tag) {
    (void)tag;
    m_listeners.Add(listener);
  }
  void RemoveListener(CNetJoinedSessionListener* listener) { m_listeners.Remove(listener); }

 protected:
  CBaseListenerList<CNetJoinedSessionListener> m_listeners;
};
