#pragma once
// The identity of a unit kind: the record id within its kind, and the kind
// (1 NPC unit, 2 buildable unit, 3 hero, 4 avatar; 0 no unit).

#include <cstdint>

class CBaseStreamInput;
class CBaseStreamOutput;

class CResUnitID {
 public:
  enum EKind : uint32_t { kKindNone = 0, kKindNPC = 1, kKindRTS = 2, kKindHero = 3, kKindAvatar = 4 };

  CResUnitID() = default;
  CResUnitID(uint32_t id, uint32_t kind) : m_id(id), m_kind(kind) {}
  virtual ~CResUnitID() = default;
  CResUnitID(const CResUnitID&) = default;
  CResUnitID& operator=(const CResUnitID&) = default;

  // Stored form: u32 id, then u32 kind.
  virtual void Load(CBaseStreamInput& in);
  virtual void Save(CBaseStreamOutput& out) const;
  // Kind first, then id.
  virtual bool IsLess(const CResUnitID& other) const {
    return m_kind != other.m_kind ? m_kind < other.m_kind : m_id < other.m_id;
  }
  virtual void Assign(const CResUnitID& other) {
    if (&other != this) {
      m_id = other.m_id;
      m_kind = other.m_kind;
    }
  }

  CResUnitID GetUnitID() const { return CResUnitID(m_id, m_kind); }
  uint32_t GetID() const { return m_id; }
  uint32_t GetKind() const { return m_kind; }

  friend bool operator<(const CResUnitID& a, const CResUnitID& b) { return a.IsLess(b); }
  friend bool operator==(const CResUnitID& a, const CResUnitID& b) {
    return a.m_id == b.m_id && a.m_kind == b.m_kind;
  }

 protected:
  uint32_t m_id = 0;
  uint32_t m_kind = 0;
};
