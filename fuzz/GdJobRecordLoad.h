#pragma once
// GdJobRecordFuzz's reading of an input, which its seeds' test runs too:
// byte 0 even, a figure's job chains (the job manager's savegame record);
// odd, one path follower. The record is read onto a bare figure in a
// registry of its own with the scheduler at step 100, then written again,
// checksummed and dumped. The installed plug-ins give the classes (the
// target's: the game's core classes with the path followers).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"

namespace job_record_load {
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
}  // namespace job_record_load

// "" when the record loaded whole (every byte read, no exception), else why not.
inline std::string GdJobRecordLoad(const uint8_t* data, size_t size) {
  using namespace job_record_load;
  if (size < 1) return "empty";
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
      if (!follower) return "no follower";
      follower->Save(out, kGdModeSavegame);
      follower->WriteCrc(out);
      follower->Dump(text);
    }
  } catch (const std::exception& e) {
    return e.what();
  }
  if (!in.IsEof()) return std::to_string(in.GetRemaining()) + " bytes left";
  return "";
}
