#pragma once
// Installs a set of plug-ins for a test and puts the whole record that was
// installed before back when it ends, so stand-in classes never leak into
// other tests.

#include <utility>

#include "gd/GdPlugins.h"

class CTestPluginScope {
 public:
  // Starts from the set installed now.
  CTestPluginScope() : m_saved(GdGetPlugins()), m_plugins(m_saved) {}
  explicit CTestPluginScope(const SGdPlugins& plugins) : m_saved(GdGetPlugins()), m_plugins(plugins) {
    GdInstallPlugins(m_plugins);
  }
  ~CTestPluginScope() { GdInstallPlugins(m_saved); }
  CTestPluginScope(const CTestPluginScope&) = delete;
  CTestPluginScope& operator=(const CTestPluginScope&) = delete;

  const SGdPlugins& Get() const { return m_plugins; }
  // Changes the installed set; the change takes effect at once.
  template <class F>
  void Edit(F&& change) {
    std::forward<F>(change)(m_plugins);
    GdInstallPlugins(m_plugins);
  }
  void Install(const SGdPlugins& plugins) {
    m_plugins = plugins;
    GdInstallPlugins(m_plugins);
  }

  void RegisterEntity(uint32_t category, const CGdEntityFactory::SClass& cls) {
    Edit([&](SGdPlugins& p) { CGdEntityFactory::Register(p.entities, category, cls); });
  }
  void RegisterAspect(uint16_t type, GdAspectStreamCreator create) {
    Edit([&](SGdPlugins& p) { CGdAspectFactory::Register(p.aspects, type, create); });
  }
  void RegisterSpell(EGdSpellClass cls, const CGdSpellFactory::SClass& entry) {
    Edit([&](SGdPlugins& p) { CGdSpellFactory::Register(p.spells, cls, entry); });
  }
  void RegisterAbility(EGdAbilityClass cls, const CGdAbilityFactory::SClass& entry) {
    Edit([&](SGdPlugins& p) { CGdAbilityFactory::Register(p.abilities, cls, entry); });
  }

 private:
  SGdPlugins m_saved;
  SGdPlugins m_plugins;
};
