/*
 * Turns each steering step into a new walk target, moves the figure's visual there and sends the
 * same target to the simulation. MoveStep drives it all: it starts or ends steering, takes a
 * wanted offset from ComputeStep, lets the walk test clip it and passes on the result. The walk
 * target and step length carry over between steps, so each step builds on the last target and not
 * on the figure's own position. StartSteering seeds both.
 */
#include "gui/GUIThirdPersonController.h"

#include <algorithm>
#include <cmath>

#include "gd/command/GdCommands.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayer.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogCmdSender.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
// The visual rides this much higher while it moves raised.
constexpr float kRaisedHeight = 7.0f;
}  // namespace

CGUIThirdPersonController::CGUIThirdPersonController(CLogCmdSender* sender, IGUIVisualWorld* world)
    : m_sender(sender), m_world(world) {}

// Sends no stop command for a figure still being steered; Release or StopMoving does that.
void CGUIThirdPersonController::SetFigure(CGdFigure* figure) {
  m_figure = figure;
  m_steering = 0;
  m_enabled = 1;
}

void CGUIThirdPersonController::Release() {
  // The stop command needs the figure's id, so it goes out before the figure is forgotten.
  if (m_steering && m_figure) {
    if (m_sender) m_sender->SendCmdThirdPersonControl(m_figure->GetId(), 0);
    if (m_world) m_world->DetachDirectControl(0);
  }
  m_steering = 0;
  m_figure = nullptr;
  m_enabled = 0;
}

void CGUIThirdPersonController::StopMoving(uint32_t flag) {
  if (!m_steering) return;
  if (m_sender && m_figure) m_sender->SendCmdThirdPersonControl(m_figure->GetId(), 0);
  if (m_world) m_world->DetachDirectControl(flag);
  m_steering = 0;
}

// Expects a figure, which MoveStep has checked. On refusal m_steering stays 0, so the next step
// tries again.
bool CGUIThirdPersonController::StartSteering() {
  const CGdJobChain* chain = m_figure->GetJobManager().GetCurrentJobChain();
  if ((chain && !chain->IsInterruptible()) || m_figure->HasForcedBehaviourSpell()) return false;
  if (m_sender) m_sender->SendCmdThirdPersonControl(m_figure->GetId(), 1);
  IGUIVisualWorld::SDirectControlState state;
  if (m_world) {
    m_world->AttachDirectControl(m_figure->GetRef());
    state = m_world->GetDirectControlState();
  }
  // Without a visual the figure's own place is where the walk starts.
  if (state.mode == 0 && state.current == CGeoVector3()) state.current = state.previous = m_figure->GetPosition();
  m_walkTarget = {state.current.x, state.current.z};
  // The distance between the visual's last two places seeds the step length, so a figure already
  // moving keeps its pace.
  m_stepLength = (state.current - state.previous).Length();
  m_steering = 1;
  return true;
}

SGdPoint2 CGUIThirdPersonController::CameraDirection() const {
  CGeoVector3 eye, at;
  if (!m_world || !m_world->GetCameraPose(IGUIVisualWorld::kCameraThirdPerson, eye, at)) return {};
  const SGdPoint2 d{at.x - eye.x, at.z - eye.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // Looking straight down leaves no ground direction. The negated test also catches a NaN length.
  if (!(length > 0.0f)) return {};
  return {d.x / length, d.y / length};
}

SGdPoint2 CGUIThirdPersonController::ComputeStep(float angle) {
  SGdPoint2 d = CameraDirection();
  if (angle != 0.0f) {
    const float c = std::cos(angle), s = std::sin(angle);
    d = {d.x * c - d.y * s, d.x * s + d.y * c};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.0f) d = {d.x / length, d.y / length};
  }
  // The length grows up to a cap: run speed 50, modifier 1 and acceleration 2 give a cap of 5 and
  // a growth of 0.8, so 3 becomes 3.8, 4.6, then 5.
  const float maxStep = m_figure ? m_figure->GetWalkSpeedRun() * m_figure->GetWalkSpeedModifier() * 0.1f : 0.0f;
  const float grow = m_figure ? m_figure->GetAcceleration() * 0.1f * 4.0f : 0.0f;
  m_stepLength = std::min(maxStep, m_stepLength + grow);
  return {d.x * m_stepLength, d.y * m_stepLength};
}

float CGUIThirdPersonController::ComputeYaw(float angle) const {
  const SGdPoint2 d = CameraDirection();
  // Direction (0, -1) at angle 0 gives yaw 0; a negative sum gets one full turn added.
  float yaw = std::atan2(d.y, d.x) + angle + kHalfPi;
  if (yaw < 0.0f) yaw += kTwoPi;
  return yaw;
}

void CGUIThirdPersonController::MoveStep(float angle, uint32_t step) {
  if (!m_figure) return;
  if (!m_steering) {
    StartSteering();
  } else {
    const CGdJobChain* chain = m_figure->GetJobManager().GetCurrentJobChain();
    const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
    const auto* owner = dynamic_cast<const CGdPlayer*>(CGdPlayerBase::GetPlayerById(m_figure->GetOwner()));
    // Any job but idling, or the owner's desync flag, ends steering, and this step is dropped.
    if ((job && job->GetType() != kGdJobIdle) || (owner && owner->GetWASDDesync() != 0)) StopMoving(1);
  }
  if (!m_steering) return;
  const SGdPoint2 wanted = ComputeStep(angle);
  // The interface's walk test: with flag 1 it only asks, and changes nothing.
  SGdPoint2 clipped;
  // A refused move leaves the target in place, but the yaw is still sent.
  if (!CGdCommands::ComputeThirdPersonMove(*m_figure, m_walkTarget, wanted, clipped, 1)) clipped = {};
  m_walkTarget = {m_walkTarget.x + clipped.x, m_walkTarget.y + clipped.y};
  const float yaw = ComputeYaw(angle);
  IGUIVisualWorld::SDirectControlState state;
  if (m_world) {
    state = m_world->GetDirectControlState();
    float height = m_world->GetGroundHeight(m_walkTarget.x, m_walkTarget.y);
    if (state.raised) height += kRaisedHeight;
    // Times 10 undoes the 0.1 in ComputeStep, giving a speed again.
    m_world->MoveDirectControl(CGeoVector3(m_walkTarget.x, height, m_walkTarget.y), yaw, m_stepLength * 10.0f, step);
  }
  if (m_sender) m_sender->SendCmdThirdPersonMove(m_figure->GetId(), m_walkTarget.x, m_walkTarget.y, yaw);
  if (m_world && state.mode != 1 && state.mode != 2) {
    m_world->DetachDirectControl(0);
    m_world->AttachDirectControl(m_figure->GetRef());
  }
}
