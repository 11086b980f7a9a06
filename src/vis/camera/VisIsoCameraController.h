#pragma once
// The player's camera in a running game: looks down on the ground focus from
// behind at one of a few fixed zoom steps, pans over the map, turns about
// the vertical axis and springs back to its home heading once released.

#include <cstdint>
#include <string>

#include "vis/camera/VisCameraController.h"

class CVisIsoCameraController : public CVisLookAtCameraController {
 public:
  static constexpr uint32_t kStepTableSize = 9;

  // Steps in use from "distnum" of "iso_camera", clamped to 1-9.
  // `heights`: the running game's terrain the camera keeps above, or null.
  CVisIsoCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                          const CTrnHeightField* heights = nullptr);
  // The look-at record, then this one's; the saved step is clamped to the
  // steps in use.
  CVisIsoCameraController(CDspView* view, CBaseStreamInput& in, const CTrnHeightField* heights = nullptr);
  ~CVisIsoCameraController() override;

  void WriteState(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  void Update() override;
  void Rotate(const CGeoVector3& delta) override;
  void SetAngles(float* pitch, float* yaw, float* roll) override;
  void Pan(float right, float up, float forward) override;
  void SetDistance(float distance) override;
  void SetZoomStep(int8_t step) override;
  void SetSampleOffsetRange(float nearOffset, float farOffset) override;
  int32_t GetZoomLevel() const override { return m_currentStep; }

  // The mouse tools' mark holds the heading where the player turned it;
  // clearing it (back to the home view) lets the heading spring home.
  void SetUserMoved(bool moved) override {
    if (moved)
      HoldYaw();
    else
      ReleaseYaw();
  }

  void TakeOver(const CVisLookAtCameraController& other);
  void HoldYaw() { m_yawHold = 1; }
  void ReleaseYaw() { m_yawHold = 0; }
  void SnapToZoomStep();

  uint8_t GetStepCount() const { return m_stepCount; }
  float GetStepDistance(uint32_t step) const { return m_distances[step]; }
  float GetStepPitch(uint32_t step) const { return m_pitches[step]; }
  // The current step's distance and pitch (radians): the camera glides to
  // them. A value that is not finite is refused.
  void SetStepParameters(float distance, float pitch);
  // The eye, the focus and the step as one log line.
  void DumpPosition() const;
  bool IsTakingOver() const { return m_takeOver != 0; }
  // The debug page's text.
  std::string GetDebugText() const;

 private:
  void InitTable();
  void WriteIsoFields(CBaseStreamOutput& out) const;

  uint32_t m_yawReturn = 1;
  uint32_t m_yawHold = 0;
  float m_panScaleNear = 0.5f;
  float m_panScaleFar = 1.5f;
  uint8_t m_stepCount = 9;
  int8_t m_currentStep = 8;
  float m_distances[kStepTableSize] = {};
  float m_pitches[kStepTableSize] = {};
  uint32_t m_takeOver = 0;
  double m_takeOverTime = 0.0;
};
