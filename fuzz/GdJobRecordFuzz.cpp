// Savegame records of a figure's job chains, jobs and path followers of
// every kind, read, written again, checksummed and dumped. Bad data must end
// in an exception, never a crash, a huge allocation or a half-built object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "path/PathPlugins.h"

namespace {
// A figure without unit record, aspects or chains.
class CFigure : public CGdFigure {
 public:
  CFigure() : CGdFigure(CGeoVector3{10.0f, 0.0f, 10.0f}, 0.0f, CGeoBox(-0.5f, 0.0f, -0.5f, 0.5f, 2.0f, 0.5f)) {}
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return CGdTarget(); }
};

class CText : public CBaseStreamTextOutput {
 public:
  void WriteWide(const std::u16string&) override {}
  void Write(const std::string& text) override { size += text.size(); }
  size_t size = 0;
};

void Install() {
  static const bool done = [] {
    SGdPlugins plugins = GdCorePlugins();
    PathRegisterPlugins(plugins);
    GdInstallPlugins(plugins);
    return true;
  }();
  (void)done;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Install();
  CGdTriggerManager scheduler;
  scheduler.SetCurrentStep(100);
  CGdIdAdministration registry(1);
  CGdServicesScope services(SGdServices{.triggerManager = &scheduler, .idAdministration = &registry});
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  auto* figure = new CFigure;
  registry.RegisterEntity(figure);
  try {
    CBaseMemoryStreamOutput out;
    CText text;
    if (data[0] % 2 == 0) {
      figure->GetJobManager().Load(in, kGdModeSavegame, nullptr);
      figure->GetJobManager().Save(out, kGdModeSavegame, nullptr);
      figure->GetJobManager().WriteCrc(out);
      figure->GetJobManager().Dump(text);
    } else {
      std::unique_ptr<IGdPathFollower> follower(CreatePathFollowerFromStream(figure, in, kGdModeSavegame));
      if (follower) {
        follower->Save(out, kGdModeSavegame);
        follower->WriteCrc(out);
        follower->Dump(text);
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
