#pragma once
// The two short moves of a figure that gives way. The swap follower (kind
// 11) glides the visual twin into the place the figure has taken from a
// blocked mover; the step-aside follower (kind 12, read from savegames
// only) steps in a direction until it stands clear of the others.

#include <cstdint>

#include "path/GdPathFollowerBase.h"

class CGdPathFollowerSwap : public CGdPathFollowerBase {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdPathFollowerSwap(CGdFigure* figure, const CGdTarget& target);
  // The base block and a version byte not looked at.
  CGdPathFollowerSwap(CGdFigure* figure, CBaseStreamInputSeekable& in);

  // Arrived once the visual position has caught up with the world position.
  uint32_t Update() override;
  float GetRemainingPathLength() override { return 0.0f; }
  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
};

class CGdPathFollowerStepAside : public CGdPathFollowerBase {
 public:
  static constexpr uint8_t kVersion = 1;

  // Goal holds the unit direction to step in.
  CGdPathFollowerStepAside(CGdFigure* figure, const CGdTarget& target)
      : CGdPathFollowerBase(kGdPathFollowerStepAside, figure, target) {}
  CGdPathFollowerStepAside(CGdFigure* figure, CBaseStreamInputSeekable& in);

  // A walking step in the direction; arrived when no figure is close any
  // more, failed when the step cannot be made.
  uint32_t Update() override;
  float GetRemainingPathLength() override { return 0.0f; }
  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
};
