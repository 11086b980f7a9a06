#pragma once
// An entity that can be saved and loaded: its record is the common entity
// block followed by one u32 value. It stands in for the game's entity classes
// in load tests; the factory builds it for any category it is registered
// under.

#include <cstdint>

#include "base/BaseStream.h"
#include "gd/GdEntity.h"
#include "gd/GdEntityFactory.h"

class CTestStoredEntity : public CGdEntity {
 public:
  CTestStoredEntity(uint32_t category, uint32_t subCategory, uint32_t value)
      : CGdEntity(category, subCategory), m_value(value) {}
  CTestStoredEntity(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                    CGdListenerLoadSaveLoad* load)
      : CGdEntity(category, subCategory, in, mode, load), m_value(StreamRead<uint32_t>(in)) {}

  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override {
    CGdTarget t;
    t.ref = GetRef();
    return t;
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdEntity::Save(out, mode, save);
    StreamWrite<uint32_t>(out, m_value);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CGdEntity::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, m_value);
  }

  uint32_t GetValue() const { return m_value; }
  void SetValue(uint32_t value) { m_value = value; }

 private:
  uint32_t m_value;
};

template <uint32_t Category>
CGdEntity* GdTestCreateStoredEntity(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                                    CGdListenerLoadSaveLoad* load) {
  return new CTestStoredEntity(Category, subCategory, in, mode, load);
}
