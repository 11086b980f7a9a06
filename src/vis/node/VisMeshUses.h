#pragma once
// The mesh resources a visual took from the manager's cache, given back when
// it goes: each request counts one use, and the cache frees a mesh (or a
// purge does) only once no visual holds it any more. The owner deletes the
// draw nodes that show the meshes before these are given back.

#include <string>
#include <vector>

class CDrwResource;
class CVisManager;

class CVisMeshUses {
 public:
  // Takes from the cache of `services`; without services nothing is taken.
  explicit CVisMeshUses(CVisManager* services) : m_services(services) {}
  ~CVisMeshUses();
  CVisMeshUses(const CVisMeshUses&) = delete;
  CVisMeshUses& operator=(const CVisMeshUses&) = delete;
  // The cache's mesh of `file` + ".drs", or null.
  CDrwResource* Take(const std::string& file) { return TakeFile(file + ".drs"); }
  // The cache's mesh of the complete file name (".drs" alone: the building
  // dummy), or null.
  CDrwResource* TakeFile(const std::string& fileName);
  size_t GetCount() const { return m_meshes.size(); }

 private:
  CVisManager* m_services;
  std::vector<CDrwResource*> m_meshes;
};
