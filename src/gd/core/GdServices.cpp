/*
 * Keeps one service set per thread, which the accessors read and CGdServicesScope swaps.
 */
#include "gd/core/GdServices.h"

#include <stdexcept>
#include <string>

#include "gd/entity/GdIdAdministration.h"

namespace {
thread_local SGdServices t_services;
}

SGdServices& GdGetServices() { return t_services; }

// The old set is copied before the body overwrites it, so nested scopes must end in reverse order,
// on the thread that opened them.
CGdServicesScope::CGdServicesScope(const SGdServices& services) : m_previous(t_services) { t_services = services; }

CGdServicesScope::~CGdServicesScope() { t_services = m_previous; }

CGtRandom& GdRequireRandom(const char* who) {
  CGtRandom* random = GetGdRandom();
  if (!random) throw std::logic_error(std::string(who) + ": no random generator");
  return *random;
}

CGdEntity* EntityById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && id != 0 ? registry->GetEntity(id) : nullptr;
}
