#include "vis/node/VisMeshUses.h"

#include "vis/base/VisManager.h"

CVisMeshUses::~CVisMeshUses() {
  CVisManager* manager = CVisManager::Instance();
  if (!manager) return;
  for (CDrwResource* mesh : m_meshes) manager->ReleaseMeshNode(mesh);
}

CDrwResource* CVisMeshUses::TakeFile(const std::string& fileName) {
  CVisManager* manager = CVisManager::Instance();
  CDrwResource* mesh = manager ? manager->CreateMeshNode(fileName) : nullptr;
  if (mesh) m_meshes.push_back(mesh);
  return mesh;
}
