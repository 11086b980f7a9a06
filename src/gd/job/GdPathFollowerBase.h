#pragma once
// What a job chain knows of the path follower that moves its figure for the
// current leg: its kind, whether it is done, and its record, checksum and
// dump. The follower classes of path finding derive from it and register
// under their kind in the plug-in record (GdJobFactory.h).

#include <cstdint>

class CBaseStreamOutput;
class CBaseStreamTextOutput;

enum EGdPathFollowerKind : uint8_t {
  kGdPathFollowerGoto = 0,
  kGdPathFollowerGotoSimple = 1,
  kGdPathFollowerGotoRangeResource = 2,
  kGdPathFollowerGotoRangeMelee = 3,
  kGdPathFollowerGotoRangeRange = 4,
  kGdPathFollowerGotoRangeOther = 5,
  kGdPathFollowerFlyto = 6,
  kGdPathFollowerFlytoSimple = 7,
  kGdPathFollowerFlytoRangeMelee = 8,
  kGdPathFollowerFlytoRangeRange = 9,
  kGdPathFollowerFlytoRangeOther = 10,
  kGdPathFollowerSwap = 11,
  kGdPathFollowerStepAside = 12,
};
inline constexpr uint32_t kGdPathFollowerKindCount = 13;

// A distance band {minimum, maximum} in metres for the range followers.
struct SGdRange {
  float minimum = 0.0f;
  float maximum = 0.0f;
  bool operator==(const SGdRange&) const = default;
};

class CGdPathFollowerBase {
 public:
  explicit CGdPathFollowerBase(uint8_t kind) : m_kind(kind) {}
  virtual ~CGdPathFollowerBase() = default;
  CGdPathFollowerBase(const CGdPathFollowerBase&) = delete;
  CGdPathFollowerBase& operator=(const CGdPathFollowerBase&) = delete;

  uint8_t GetKind() const { return m_kind; }
  // Set once the walk is over (also at once, when the target is reached on
  // creation).
  virtual bool IsFinished() const = 0;
  // Its record begins with the u8 kind, which the follower factory reads.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode) = 0;
  virtual void WriteCrc(CBaseStreamOutput& out) = 0;
  virtual void Dump(CBaseStreamTextOutput& out) = 0;

 private:
  uint8_t m_kind;
};
