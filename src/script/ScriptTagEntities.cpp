/*
 * Walks the entities of a script tag through a list of ids, either one the script main keeps or
 * one resolved on the spot. Next looks each id up only when it gets there.
 */
#include "script/ScriptTagEntities.h"

#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdScriptGroup.h"
#include "script/ScriptMain.h"

CScriptTagEntities::CScriptTagEntities(const std::string& tag) : m_registry(GetGdIdAdministration()) {
  if (!m_registry) return;
  CScriptMain* main = ScriptGetMain();
  if (const std::vector<uint32_t>* kept = main ? main->FindWalkTagEntities(tag) : nullptr) {
    // Borrowed, not copied: the list has to outlive this walk.
    m_ids = kept;
  } else {
    Resolve(tag, m_own);
  }
}

CGdEntity* CScriptTagEntities::Next() {
  while (m_registry && m_cursor < m_ids->size()) {
    // Ids the registry no longer resolves are passed over, so null means the end.
    if (CGdEntity* entity = m_registry->GetEntity((*m_ids)[m_cursor++])) return entity;
  }
  return nullptr;
}

void CScriptTagEntities::Resolve(const std::string& tag, std::vector<uint32_t>& ids) {
  ids.clear();
  CGdScriptTagIterator it(tag);
  while (CGdEntity* entity = it.Next()) ids.push_back(entity->GetId());
}
