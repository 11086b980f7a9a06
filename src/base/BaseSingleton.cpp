#include "base/BaseSingleton.h"

#include <algorithm>

namespace {
CBaseSingletonRegistry* g_registry = nullptr;
}

CBaseSingleton::CBaseSingleton() { CBaseSingletonRegistry::Instance()->Add(this); }

CBaseSingleton::~CBaseSingleton() {
  if (g_registry) g_registry->Remove(this);
}

CBaseSingletonRegistry* CBaseSingletonRegistry::Instance() {
  if (!g_registry) g_registry = new CBaseSingletonRegistry();
  return g_registry;
}

void CBaseSingletonRegistry::DestroyAll() {
  if (!g_registry) return;
  // A singleton created while another is destroyed is appended and swept too.
  while (!g_registry->m_entries.empty()) {
    CBaseSingleton* last = g_registry->m_entries.back();
    const size_t before = g_registry->m_entries.size();
    last->DestroyInstance();
    // A DestroyInstance that did not delete its object must not stall the sweep.
    if (g_registry->m_entries.size() == before && g_registry->m_entries.back() == last) {
      g_registry->m_entries.pop_back();
    }
  }
  delete g_registry;
  g_registry = nullptr;
}

void CBaseSingletonRegistry::Add(CBaseSingleton* singleton) { m_entries.push_back(singleton); }

void CBaseSingletonRegistry::Remove(CBaseSingleton* singleton) {
  auto it = std::find(m_entries.begin(), m_entries.end(), singleton);
  if (it != m_entries.end()) m_entries.erase(it);
}
