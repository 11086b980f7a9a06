// Camera take files (".tak") come with the game data and maps' script
// folders: any file loads a take whose tracks answer every time, or is
// logged and refused, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "vis/camera/VisCameraTake.h"

namespace {

class CFuzzTags : public IVisCameraTagWorld {
 public:
  bool GetTransform(const std::string& tag, CGeoTransform& out) const override {
    out.translation = CGeoVector3(10.0f, 0.0f, 10.0f);
    return tag == "pl_HumanAvatar";
  }
  bool GetPosition(const std::string& tag, CGeoVector3& out) const override {
    out = CGeoVector3(10.0f, 0.0f, 10.0f);
    return tag == "pl_HumanAvatar";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("VisCameraTakeFuzz");
  static const CFuzzTags tags;
  FuzzQuietLogger("VisCameraTakeFuzz");
  const std::string path = (scratch.Path() / "take.tak").string();
  FuzzWriteFile(path, data, size);
  std::unique_ptr<CVisCameraTake> take = CVisCameraTake::Load(path, &tags);
  if (!take) return 0;
  for (CVisCameraTrack* track : {take->GetSourceTrack(), take->GetTargetTrack()}) {
    if (!track) continue;
    for (float t : {-1.0f, 0.0f, 0.5f, track->GetDuration() * 0.5f, track->GetDuration(), 1000.0f}) {
      track->GetFrame(t);
      track->GetPosition(t);
    }
    track->SetScriptTag("pl_HumanAvatar");
    track->GetFrame(1.0f);
  }
  return 0;
}
