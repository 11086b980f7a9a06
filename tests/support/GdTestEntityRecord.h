#pragma once
// Entity records in tests: an entity saved to bytes, and bytes read back
// through the entity factory, as the registry's load reads them.

#include <cstdint>
#include <exception>
#include <string>

#include "base/BaseMemoryStream.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityFactory.h"

inline std::string GdTestSaveEntity(CGdEntity& entity, uint32_t mode, CGdListenerLoadSaveSave* save = nullptr) {
  CBaseMemoryStreamOutput out;
  entity.Save(out, mode, save);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// The registered entity the record builds, and how many bytes it read.
struct SGdTestLoadedEntity {
  CGdEntity* entity = nullptr;
  uint32_t read = 0;
};
inline SGdTestLoadedEntity GdTestLoadEntity(const std::string& record, uint32_t mode,
                                            CGdListenerLoadSaveLoad* load = nullptr) {
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  CGdEntity* entity = CGdEntityFactory::CreateFromStream(in, mode, load, 0);
  return {entity, in.Tell()};
}

// The text of the error a record ends its load with; "" when it loads (the
// entity built is deleted again).
inline std::string GdTestEntityLoadError(const std::string& record, uint32_t mode) {
  try {
    delete GdTestLoadEntity(record, mode).entity;
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}
