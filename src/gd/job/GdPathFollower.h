#pragma once
// What a job chain and its walking job know of the path follower that moves
// the figure for the current leg: its kind, whether it is done, one step of
// movement with its outcome, the length still to walk, and its record,
// checksum and dump. The follower classes of path finding derive from it
// and register under their kind in the plug-in record (GdJobFactory.h).

#include <cstdint>

class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGeoVector3;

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

// The outcome of one step of a follower.
enum EGdPathFollowResult : uint32_t {
  kGdPathFollowRunning = 0,
  kGdPathFollowArrived = 1,
  kGdPathFollowFailed = 3,
  kGdPathFollowStuck = 4,
  kGdPathFollowUnreachable = 5,
};

// The states of a follower.
enum EGdPathFollowerState : uint32_t {
  kGdPathStateWaitHighLevel = 0,
  kGdPathStateWaitLowLevel = 1,
  kGdPathStateNextLeg = 2,
  kGdPathStateFollow = 3,
  kGdPathStateArrived = 4,
  kGdPathStateFailed = 5,
  kGdPathStateStuck = 6,
  kGdPathStateTurning = 7,
  kGdPathStateSwapping = 8,
  kGdPathStateUnreachable = 9,
  kGdPathStateReplan = 10,
  kGdPathStateCreated = 11,
};

// A distance band {minimum, maximum} in metres for the range followers.
struct SGdRange {
  float minimum = 0.0f;
  float maximum = 0.0f;
  bool operator==(const SGdRange&) const = default;
};

class IGdPathFollower {
 public:
  explicit IGdPathFollower(uint8_t kind) : m_kind(kind) {}
  virtual ~IGdPathFollower() = default;
  IGdPathFollower(const IGdPathFollower&) = delete;
  IGdPathFollower& operator=(const IGdPathFollower&) = delete;

  uint8_t GetKind() const { return m_kind; }
  // Set once the walk is over (also at once, when the target is reached on
  // creation).
  virtual bool IsFinished() const = 0;
  // One step of movement; an EGdPathFollowResult.
  virtual uint32_t Update() = 0;
  // Metres still to walk; negative while not known.
  virtual float GetRemainingPathLength() = 0;
  virtual uint32_t GetState() const = 0;
  // The figure has changed places with a mover: its world position is the
  // given one and its visual position glides there.
  virtual void BeginSwap(const CGeoVector3& position) = 0;
  // Its record begins with the u8 kind, which the follower factory reads.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode) = 0;
  virtual void WriteCrc(CBaseStreamOutput& out) = 0;
  virtual void Dump(CBaseStreamTextOutput& out) = 0;

 private:
  uint8_t m_kind;
};
