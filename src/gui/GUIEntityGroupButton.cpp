#include "gui/GUIEntityGroupButton.h"

void CGUIEntityListButton::SetEntity(const SGdEntityRef& entity, IGUIPortraitManager* /*portraits*/) {
  m_entities.assign(1, entity);
}

void CGUIEntityListButton::SetEntities(const std::vector<SGdEntityRef>& entities, IGUIPortraitManager* /*portraits*/) {
  m_entities = entities;
}

void CGUIEntityListButton::ShowPartyMember(uint32_t /*slot*/, IGUIPortraitManager* /*portraits*/) { m_entities.clear(); }
