#pragma once
// Camera controllers: each turns input, script requests or a path into the
// camera of the one world view, once a frame. The base keeps the angles, the
// transform and the field of view; the look-at controller adds a ground focus
// that the eye follows at a distance, over the terrain's smoothed height.

#include <cstdint>

#include "base/GeoTransform.h"
#include "base/GeoVector3.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CDspView;
class CTrnHeightField;
class CVisManager;
class CVisCameraShake;
class CVisTime;
struct STrnRayHit;

// The 8-bit kind every controller stores; the visual main copies the
// current one's each frame.
enum EVisCameraKind : uint8_t {
  kVisCameraIso = 0,
  kVisCameraFree = 1,
  kVisCameraDebug = 2,
  kVisCameraStill = 3,
  kVisCameraThirdPerson = 4,
  kVisCameraTrack = 5,
};

// The four values SetOrientation copies.
struct SVisCameraOrientation {
  float pitch = 0.0f;
  float yaw = 0.0f;
  float roll = 0.0f;
  uint32_t word = 0;
};

// Closes dt / period of the gap to the target; a frame longer than the
// period (or no gap) gives the target.
float ApproachValue(float dt, float period, float current, float target);
CGeoVector3 ApproachPoint(float dt, float period, const CGeoVector3& current, const CGeoVector3& target);

class CVisCameraController {
 public:
  // The name is the widget's; the base does not keep it. The height field
  // is the running game's terrain, null without one.
  CVisCameraController(uint8_t kind, CDspView* view, const char* name, const CGeoVector3& start,
                       const CTrnHeightField* heights);
  // Reads the base record. A non-finite number or a short record throws
  // std::runtime_error naming the record.
  CVisCameraController(uint8_t kind, CDspView* view, CBaseStreamInput& in, const CTrnHeightField* heights = nullptr);
  virtual ~CVisCameraController();
  CVisCameraController(const CVisCameraController&) = delete;
  CVisCameraController& operator=(const CVisCameraController&) = delete;

  // The state without version bytes.
  virtual void WriteState(CBaseStreamOutput& out) const;
  virtual CGeoVector3 GetFocus() const { return {}; }
  virtual void Notify() {}
  virtual void Pan(float right, float up, float forward) = 0;
  virtual void Update() = 0;
  virtual void Rotate(const CGeoVector3& delta);
  // The savegame record.
  virtual void Save(CBaseStreamOutput& out) const;
  virtual void SetOrientation(const SVisCameraOrientation& orientation);
  virtual void MoveTo(const CGeoVector3& /*point*/) {}
  virtual void SetAngles(float* pitch, float* yaw, float* roll) = 0;
  virtual void SetPosition(const CGeoVector3& point);

  // The point the camera looks at (the focus of look-at controllers).
  CGeoVector3 GetLookAtPoint() const { return GetFocus(); }
  uint8_t GetKind() const { return m_kind; }
  CDspView* GetView() const { return m_view; }
  const CGeoTransform& GetTransform() const { return m_transform; }
  CGeoVector3 GetPosition() const { return m_transform.translation; }
  float GetPitch() const { return m_pitch; }
  float GetYaw() const { return m_yaw; }
  float GetRoll() const { return m_roll; }
  float GetFov() const { return m_fov; }
  // Radians, between 0 and pi (the projection's scale is cot(fov / 2));
  // another value is refused.
  void SetFov(float fov);
  SVisCameraOrientation GetOrientation() const { return {m_pitch, m_yaw, m_roll, m_orientationWord}; }
  // Set by the mouse tools when the player moved the camera himself (a
  // script's move leaves it alone); only the iso camera reacts to it.
  virtual void SetUserMoved(bool /*moved*/) {}

  // The terrain the controller follows (tests and the game widget's world).
  void SetHeightField(const CTrnHeightField* field) { m_heightField = field; }
  const CTrnHeightField* GetHeightField() const { return m_heightField; }
  // The visual clock the camera's effects (the shake) run on; not owned,
  // null: none.
  void SetClock(const CVisTime* clock) { m_clock = clock; }
  // The shake of the visual world the camera shows (its visual main's);
  // not owned, null: the camera never shakes.
  void SetShake(CVisCameraShake* shake) { m_shake = shake; }
  // The visual manager whose registry and display switches the camera reads
  // (the followed figure's node, the cut scene's depth-of-field subject);
  // not owned, null: none.
  virtual void SetServices(CVisManager* services) { m_services = services; }
  CVisManager* GetServices() const { return m_services; }

  // Rows from the angles; the translation stays.
  void BuildRotation();
  // The transform and projection to the view (none without a view).
  void ApplyCamera();

 protected:
  // The frame delta of the frame timer.
  static float FrameDelta();

  float m_pitch = 0.0f;
  float m_yaw = 0.0f;
  float m_roll = 0.0f;
  uint32_t m_orientationWord = 0;
  CGeoTransform m_transform;
  float m_fov = 0.8f;
  const CTrnHeightField* m_heightField = nullptr;
  const CVisTime* m_clock = nullptr;
  CVisCameraShake* m_shake = nullptr;
  CVisManager* m_services = nullptr;
  CDspView* m_view = nullptr;
  uint8_t m_kind = 0;
};

class CVisLookAtCameraController : public CVisCameraController {
 public:
  CVisLookAtCameraController(uint8_t kind, CDspView* view, const char* name, const CGeoVector3& start,
                             const CTrnHeightField* heights);
  // The base record, then the look-at record (version 0: offset 1 and 0).
  CVisLookAtCameraController(uint8_t kind, CDspView* view, CBaseStreamInput& in,
                             const CTrnHeightField* heights = nullptr);

  void WriteState(CBaseStreamOutput& out) const override;
  CGeoVector3 GetFocus() const override { return m_focus; }
  void Pan(float right, float up, float forward) override { PanTarget(right, up, forward, 1.0f); }
  void Save(CBaseStreamOutput& out) const override;
  void SetOrientation(const SVisCameraOrientation& orientation) override;
  void MoveTo(const CGeoVector3& point) override;
  void SetAngles(float* pitch, float* yaw, float* roll) override;
  void SetPosition(const CGeoVector3& point) override;

  virtual void LookAtPoint(const CGeoVector3& point);
  virtual void SetDistance(float distance) { m_distance = distance; }
  virtual void SetZoomStep(int8_t /*step*/) {}
  virtual void SetSampleOffsetRange(float /*nearOffset*/, float /*farOffset*/) {}

  float GetDistance() const { return m_distance; }
  // The zoom step of controllers that have steps (-1 otherwise).
  virtual int32_t GetZoomLevel() const { return -1; }
  const CGeoVector3& GetTarget() const { return m_target; }
  void SetTarget(const CGeoVector3& target) { m_target = target; }
  void SetFocus(const CGeoVector3& focus) { m_focus = focus; }
  float GetOffsetSlope() const { return m_offsetSlope; }
  float GetOffsetBias() const { return m_offsetBias; }

  // Weighted mean of the vertex heights around a point; 0 outside the field.
  float SmoothedTerrainHeight(const CGeoVector3& point) const;
  // Focus and target from the ray along the view into the terrain.
  STrnRayHit FocusFromView();
  // Rotation from the angles, the focus on the smoothed ground, the eye at
  // least 5 m above the terrain.
  void UpdateTransform();
  void PanTarget(float right, float up, float forward, float scale);

 protected:
  // The smoothing radius in cells: the view's half-extent at the focus
  // distance (never 0 or negative).
  float SmoothingRadius() const;
  void WriteLookAtFields(CBaseStreamOutput& out) const;
  // Ground height under a world point (0 outside the field).
  float GroundHeight(const CGeoVector3& point) const;
  float WorldWidth() const;
  float WorldDepth() const;

  CGeoVector3 m_focus;
  CGeoVector3 m_target;
  float m_distance = 0.0f;
  float m_weightSlope = -5.0f;
  float m_weightBias = 2.0f;
  float m_offsetSlope = 1.0f;
  float m_offsetBias = 0.0f;
};
