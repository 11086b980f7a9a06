/*
 * Keeps the eye where the transform has it and turns the view to the focus on each Update.
 */
#include "vis/camera/VisStillCameraController.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"

CVisStillCameraController::CVisStillCameraController(CDspView* view, const char* name,
                                                     const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraStill, view, name, CGeoVector3(), heights) {
  // One unit ahead of the origin, since a focus on the eye itself would give Update no direction
  // to look in.
  m_focus = CGeoVector3(0.0f, 0.0f, 1.0f);
  m_target = m_focus;
}

CVisStillCameraController::CVisStillCameraController(CDspView* view, CBaseStreamInput& in,
                                                     const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraStill, view, in, heights) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 0)
    throw std::runtime_error("CVisStillCameraController: unknown record version " + std::to_string(version));
}

// The version byte follows the base record, where the stream constructor checks it.
void CVisStillCameraController::Save(CBaseStreamOutput& out) const {
  CVisLookAtCameraController::Save(out);
  StreamWrite<uint8_t>(out, 0);
}

// Focus and target move together, so there is no glide: the next Update looks straight at the
// point.
void CVisStillCameraController::MoveTo(const CGeoVector3& point) {
  m_focus = point;
  m_target = point;
}

void CVisStillCameraController::Update() {
  const CGeoVector3 d = m_focus - m_transform.translation;
  // Straight up or down (or no way at all) has no look-at frame: the rows stay.
  if (d.x != 0.0f || d.z != 0.0f) m_transform.LookAt(m_transform.translation, m_focus, CGeoVector3(0.0f, 1.0f, 0.0f));
  ApplyCamera();
}
