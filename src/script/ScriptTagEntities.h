#pragma once
// The entities a script tag names, for the conditions' tag loops: a group's
// members in their order, else the one entity. While the machines step, the
// script main resolves each tag once and keeps the ids until an action runs
// or the walk ends (dozens of conditions over the same group then resolve its
// members once a step); otherwise the tag is resolved here. Entities are
// taken by id at each call of Next, so one gone meanwhile is skipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CGdEntity;
class CGdIdAdministration;

class CScriptTagEntities {
 public:
  explicit CScriptTagEntities(const std::string& tag);
  // The next entity, null when none is left.
  CGdEntity* Next();

  // The ids of the tag's entities, as the tag iterator of the game data
  // finds them now.
  static void Resolve(const std::string& tag, std::vector<uint32_t>& ids);

 private:
  CGdIdAdministration* m_registry;
  std::vector<uint32_t> m_own;
  const std::vector<uint32_t>* m_ids = &m_own;
  size_t m_cursor = 0;
};
