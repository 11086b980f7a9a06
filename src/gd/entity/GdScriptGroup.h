#pragma once
// A named group of script tags (category 4): scripts address all the
// entities of its member tags through the group's own tag, which its NPC
// tag aspect holds. And the walk over the entities of one tag.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdEntity.h"

class CGdIdAdministration;

class CGdScriptGroup : public CGdEntity {
 public:
  static constexpr uint8_t kVersion = 1;

  // A new group with an NPC tag aspect of the tag and no members.
  explicit CGdScriptGroup(const std::string& tag);
  // Version 1 in both modes: u16 count and the member tags as stored;
  // another version throws std::runtime_error.
  CGdScriptGroup(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;

  const std::vector<std::string>& GetTags() const { return m_tags; }
  // Members compare in any letter case.
  bool HasTag(const std::string& tag) const;
  // Appends the upper-case form unless the group holds the tag.
  void AddTag(const std::string& tag);
  // The first member equal to the tag in any letter case goes.
  void RemoveTag(const std::string& tag);
  // A group with an NPC tag aspect gets a new one of the tag.
  void SetTag(const std::string& tag);

 private:
  // Tells the registry, whose stamp keeps resolved tags current.
  static void NoteMembersChanged();
  std::vector<std::string> m_tags;
};

// Walks the entities one script tag names: the entity of the tag, or for a
// script group the entities of its member tags, each looked up only when
// the walk reaches it (a group is expanded one level).
class CGdScriptTagIterator {
 public:
  explicit CGdScriptTagIterator(const std::string& tag);
  // The next entity, null when none is left.
  CGdEntity* Next();

 private:
  CGdIdAdministration* m_registry;
  std::vector<std::string> m_tags;
  size_t m_cursor = 0;
};
