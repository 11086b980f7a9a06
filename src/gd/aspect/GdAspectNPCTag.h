#pragma once
// Gives an entity a script tag, the name under which scripts and commands find
// it in the registry. A dead bearer's tag gets the suffix "_DEAD", so that
// scripts can tell the living from the dead. Stored in maps and savegames.

#include <cstdint>
#include <string>

#include "gd/aspect/GdAspect.h"

class CGdAspectNPCTag : public CGdAspect {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  // Enters the owner as a carrier of the tag: of several carriers the lowest
  // id holds it.
  CGdAspectNPCTag(CGdEntity* owner, const std::string& tag);
  // The record after the aspect type: version 1 and the tag, in both modes;
  // another version throws std::runtime_error.
  CGdAspectNPCTag(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // The owner no longer carries the tag: the next lowest carrier takes over.
  ~CGdAspectNPCTag() override;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  std::string GetTag() const { return m_tag; }
  // Renames the tag to tag + "_DEAD" and answers true, unless an entity is
  // registered under that name already: then nothing changes.
  bool MarkDead();

 private:
  void Register() const;
  void Unregister() const;

  std::string m_tag;
};
