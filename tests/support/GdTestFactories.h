#pragma once
// Keeps the class tables of the simulation's factories as they were: a test
// that registers stand-in classes puts the tables back when it ends.

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/spell/GdSpellFactory.h"

class CTestFactoryScope {
 public:
  CTestFactoryScope()
      : m_entities(CGdEntityFactory::GetTable()),
        m_aspects(CGdAspectFactory::GetTable()),
        m_spells(CGdSpellFactory::GetTable()),
        m_abilities(CGdAbilityFactory::GetTable()) {}
  ~CTestFactoryScope() {
    CGdEntityFactory::SetTable(m_entities);
    CGdAspectFactory::SetTable(m_aspects);
    CGdSpellFactory::SetTable(m_spells);
    CGdAbilityFactory::SetTable(m_abilities);
  }
  CTestFactoryScope(const CTestFactoryScope&) = delete;
  CTestFactoryScope& operator=(const CTestFactoryScope&) = delete;

 private:
  CGdEntityFactory::Table m_entities;
  CGdAspectFactory::Table m_aspects;
  CGdSpellFactory::Table m_spells;
  CGdAbilityFactory::Table m_abilities;
};
