/*
 * Holds the single CVisManager behind a file-local pointer: CreateInstance allocates it once, and
 * Instance gives null before that and after DestroyInstance.
 */
#include "vis/VisManager.h"

namespace {

CVisManager* g_visManager = nullptr;

}  // namespace

CVisManager* CVisManager::CreateInstance() {
  if (!g_visManager) g_visManager = new CVisManager();
  return g_visManager;
}

CVisManager* CVisManager::Instance() { return g_visManager; }

void CVisManager::DestroyInstance() {
  delete g_visManager;
  g_visManager = nullptr;
}

uint32_t CVisManager::GetTeamColor(uint32_t /*index*/, bool /*primary*/) const { return kUnsetColor; }
