/*
 * Counts references per file name: GetResource finds or loads by name, ReleaseResource searches by
 * pointer, so every successful GetResource needs one matching release.
 */
#include "dsp/DrwResourcePool.h"

#include "dsp/DrwResource.h"

// Defined here because destroying the entries needs the complete CDrwResource, which the header
// only declares.
CDrwResourcePool::~CDrwResourcePool() = default;

CDrwResource* CDrwResourcePool::GetResource(const std::string& name) {
  if (auto it = m_resources.find(name); it != m_resources.end()) {
    ++it->second.references;
    return it->second.resource.get();
  }
  auto resource = std::make_unique<CDrwResource>(name, 0);
  CDrwResource* result = resource.get();
  m_resources.emplace(name, SEntry{1, std::move(resource)});
  return result;
}

void CDrwResourcePool::ReleaseResource(CDrwResource* resource) {
  for (auto it = m_resources.begin(); it != m_resources.end(); ++it) {
    if (it->second.resource.get() != resource) continue;
    if (--it->second.references == 0) m_resources.erase(it);
    return;
  }
}
