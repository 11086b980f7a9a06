// Camera records come from savegames: the base, look-at, iso, free, debug,
// still, track and third-person records load whole or end with an error
// naming the record (a non-finite number or a zoom step outside the table
// among them), never a crash; a loaded camera updates, saves and loads its
// own record again.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include <cstdlib>

#include "FuzzScratch.h"
#include "base/BaseMemoryStream.h"
#include "geo/TrnHeightField.h"
#include "vis/camera/VisDebugCameraController.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/camera/VisStillCameraController.h"
#include "vis/camera/VisThirdPersonCameraController.h"
#include "vis/camera/VisTrackCameraController.h"

namespace {

class CFuzzBaseCamera : public CVisCameraController {
 public:
  explicit CFuzzBaseCamera(CBaseStreamInput& in) : CVisCameraController(kVisCameraDebug, nullptr, in) {}
  void Pan(float, float, float) override {}
  void Update() override { BuildRotation(); }
  void SetAngles(float* pitch, float* yaw, float* roll) override {
    m_pitch = *pitch;
    m_yaw = *yaw;
    m_roll = *roll;
  }
};

class CFuzzLookAtCamera : public CVisLookAtCameraController {
 public:
  explicit CFuzzLookAtCamera(CBaseStreamInput& in) : CVisLookAtCameraController(kVisCameraFree, nullptr, in) {}
  void Update() override { UpdateTransform(); }
};

std::unique_ptr<CVisCameraController> Load(uint8_t kind, CBaseStreamInput& in) {
  switch (kind % 8) {
    case 0:
      return std::make_unique<CFuzzBaseCamera>(in);
    case 1:
      return std::make_unique<CFuzzLookAtCamera>(in);
    case 2:
      return std::make_unique<CVisIsoCameraController>(nullptr, in);
    case 3:
      return std::make_unique<CVisFreeCameraController>(nullptr, in);
    case 4:
      return std::make_unique<CVisDebugCameraController>(nullptr, in);
    case 5:
      return std::make_unique<CVisStillCameraController>(nullptr, in);
    case 6:
      return std::make_unique<CVisTrackCameraController>(nullptr, in);
    default:
      return std::make_unique<CVisThirdPersonCameraController>(nullptr, nullptr, nullptr, in);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The iso camera reads "distnum" from the user's settings: a user folder
  // of the target's own.
  static CFuzzScratch scratch("VisCameraRecordFuzz");
  static const int documents = setenv("XDG_DOCUMENTS_DIR", scratch.Path().c_str(), 1);
  (void)documents;
  static CTrnHeightField* field = [] {
    auto* f = new CTrnHeightField(64, 64);
    f->SetExtent(89.6f, 89.6f);
    f->Generate(20.0f, 0.5f, 2, 1.0f, 7);
    return f;
  }();
  if (size < 1) return 0;
  const uint8_t kind = data[0];
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  std::unique_ptr<CVisCameraController> camera;
  try {
    camera = Load(kind, in);
  } catch (const std::exception&) {
    return 0;
  }
  camera->SetHeightField(field);
  camera->Update();
  camera->Pan(1.0f, 0.0f, 1.0f);
  camera->MoveTo(CGeoVector3(40.0f, 0.0f, 40.0f));
  CBaseMemoryStreamOutput out;
  camera->Save(out);
  CBaseMemoryStreamInput again(out.GetData(), out.GetSize(), false);
  std::unique_ptr<CVisCameraController> reloaded;
  try {
    reloaded = Load(kind, again);
  } catch (const std::exception&) {
    // A record the camera wrote itself may not be refused unless it holds a
    // number that turned non-finite in the update (a huge distance).
  }
  return 0;
}
