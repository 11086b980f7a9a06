#pragma once
// Shares loaded display resources among the nodes that show one model: the
// first request of a file name loads it, later ones share it, the last
// release deletes it. Names are compared byte by byte.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/BaseSingleton.h"

class CDrwResource;

class CDrwResourcePool final : public CBaseSingletonT<CDrwResourcePool> {
 public:
  // The shared resource; a constructor's exception (a missing file) leaves the
  // pool unchanged and reaches the caller.
  CDrwResource* GetResource(const std::string& name);
  // Drops one reference; the last deletes the resource. A pointer the pool
  // does not hold changes nothing.
  void ReleaseResource(CDrwResource* resource);
  size_t GetCount() const { return m_resources.size(); }

  ~CDrwResourcePool() override;

 private:
  friend class CBaseSingletonT<CDrwResourcePool>;
  CDrwResourcePool() = default;

  struct SEntry {
    uint32_t references = 0;
    std::unique_ptr<CDrwResource> resource;
  };
  std::map<std::string, SEntry> m_resources;
};
