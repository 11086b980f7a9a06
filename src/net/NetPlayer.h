#pragma once
// One player of a session: its id, name, local and host flags and peer data.

#include <cstdint>
#include <string>

class CBaseStreamOutput;
class CBaseMemoryStreamInput;

class CNetPlayer {
 public:
  CNetPlayer(uint32_t id, std::u16string name) : m_id(id), m_name(std::move(name)) {}
  virtual ~CNetPlayer() = default;
  CNetPlayer(const CNetPlayer&) = delete;
  CNetPlayer& operator=(const CNetPlayer&) = delete;

  virtual bool IsLocal() const = 0;
  virtual bool IsHost() const = 0;
  // The peer data of the last info read.
  virtual void GetPeerData(CBaseStreamOutput& out) const = 0;
  // Only for the local player: sets this peer's data, which every peer is told.
  virtual void SetPeerData(const CBaseMemoryStreamInput& data) = 0;
  // Reads the player's info again.
  virtual void Refresh() = 0;

  uint32_t GetId() const { return m_id; }
  const std::u16string& GetName() const { return m_name; }

 protected:
  uint32_t m_id;
  std::u16string m_name;
};
