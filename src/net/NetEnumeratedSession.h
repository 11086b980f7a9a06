#pragma once
// A session found by a search, and the way to join it.

#include <cstdint>
#include <string>

#include "net/NetTypes.h"

class CBaseStreamOutput;
class CBaseMemoryStreamInput;
class CNetJoinPendingSession;

class CNetEnumeratedSession {
 public:
  virtual ~CNetEnumeratedSession() = default;
  // Starts a join; the connection owns the pending join.
  virtual CNetJoinPendingSession* Join(const std::u16string& password, const CBaseMemoryStreamInput& connectData,
                                       bool internet) = 0;
  virtual uint32_t GetMaxPlayers() const = 0;
  virtual uint32_t GetCurrentPlayers() const = 0;
  virtual std::u16string GetName() const = 0;
  // 0 or 0x80.
  virtual uint32_t IsPasswordRequired() const = 0;
  virtual bool HasFreeSlots() const { return GetCurrentPlayers() < GetMaxPlayers(); }
  virtual void GetApplicationData(CBaseStreamOutput& out) const = 0;
  virtual SNetGuid GetInstance() const = 0;
};
