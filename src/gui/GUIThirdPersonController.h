#pragma once
// Steers the avatar directly in the third-person camera: each steering step
// of the camera tool becomes a walk target on the ground, the avatar's visual
// goes there at once and the simulation hears it as command 4046; command
// 4048 switches the simulation's third-person control of the figure on and
// off. One exists per running game.

#include <cstdint>

#include "gd/core/GdPoint2.h"

class CGdFigure;
class CLogCmdSender;
class IGUIVisualWorld;

class CGUIThirdPersonController {
 public:
  // Neither is owned; the sender is the session's, the world the game's.
  CGUIThirdPersonController(CLogCmdSender* sender, IGUIVisualWorld* world);

  void SetVisualWorld(IGUIVisualWorld* world) { m_world = world; }
  void SetFigure(CGdFigure* figure);
  // Off (4048 with 0 when steering) and the figure forgotten.
  void Release();
  // Steering off: 4048 with 0 and the visual released with the flag.
  void StopMoving(uint32_t flag);
  // One steering step: `angle` turns the step away from the camera's ground
  // direction (positive to the left); `step` is the simulation step it is for.
  void MoveStep(float angle, uint32_t step);

  // The wanted offset of a step at the angle from the camera's ground
  // direction, before the walk test clips it; the step length grows.
  SGdPoint2 ComputeStep(float angle);
  // The yaw sent with a step at the angle (0 to 2 pi).
  float ComputeYaw(float angle) const;
  // The camera's ground direction, normalised (zero when it has none).
  SGdPoint2 CameraDirection() const;

  CGdFigure* GetFigure() const { return m_figure; }
  bool IsEnabled() const { return m_enabled != 0; }
  bool IsSteering() const { return m_steering != 0; }
  float GetStepLength() const { return m_stepLength; }

 private:
  bool StartSteering();

  uint32_t m_enabled = 0;
  uint32_t m_steering = 0;
  SGdPoint2 m_walkTarget;
  float m_stepLength = 0.0f;
  CGdFigure* m_figure = nullptr;
  CLogCmdSender* m_sender;
  IGUIVisualWorld* m_world;
};
