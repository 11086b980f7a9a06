#pragma once
// Aspect records in tests: an aspect saved to bytes, and bytes read back
// through the aspect factory, as an entity's load reads them.

#include <cstdint>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectFactory.h"

inline std::string GdTestSaveAspect(CGdAspect& aspect, uint32_t mode) {
  CBaseMemoryStreamOutput out;
  aspect.Save(out, mode, nullptr);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// The aspect the record builds for the owner (it enters the owner too), and
// how many bytes it read.
struct SGdTestLoadedAspect {
  CGdAspect* aspect = nullptr;
  uint32_t read = 0;
};
inline SGdTestLoadedAspect GdTestLoadAspect(CGdEntity* owner, const std::string& record, uint32_t mode) {
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  CGdAspect* aspect = CGdAspectFactory::CreateFromStream(owner, in, mode, nullptr);
  return {aspect, in.Tell()};
}

// The text of the error a record ends its load with; "" when it loads (the
// aspect built is deleted again).
inline std::string GdTestAspectLoadError(CGdEntity* owner, const std::string& record, uint32_t mode) {
  try {
    delete GdTestLoadAspect(owner, record, mode).aspect;
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
