/*
 * Keeps one list entry per successful request, repeats included, so the destructor returns exactly
 * as many uses as were taken.
 */
#include "vis/node/VisMeshUses.h"

#include "vis/base/VisManager.h"

CVisMeshUses::~CVisMeshUses() {
  if (!m_services) return;
  for (CDrwResource* mesh : m_meshes) m_services->ReleaseMeshNode(mesh);
}

CDrwResource* CVisMeshUses::TakeFile(const std::string& fileName) {
  CDrwResource* mesh = m_services ? m_services->CreateMeshNode(fileName) : nullptr;
  if (mesh) m_meshes.push_back(mesh);
  return mesh;
}
