#pragma once
// A player kit (category 10): a named set that figures and players of a map
// refer to. Every new game has two, "pk_kit1" and "pk_kit2". Its record is the
// entity block followed by the kit's name.

#include <string>

#include "gd/entity/GdEntity.h"

class CGdPlayerKit : public CGdEntity {
 public:
  // A new kit; whoever creates it registers it.
  explicit CGdPlayerKit(const std::string& name) : CGdEntity(kGdCategoryPlayerKit, 0), m_name(name) {}
  // A kit record after its category and sub-category.
  CGdPlayerKit(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  CGdTarget GetTarget() const override;

  const std::string& GetName() const { return m_name; }

 private:
  std::string m_name;
};
