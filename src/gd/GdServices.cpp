/*
 * A scope replaces the thread's service set and its destructor restores the previous one, so
 * scopes must nest.
 */
#include "gd/GdServices.h"

namespace {
thread_local SGdServices t_services;
}

SGdServices& GdGetServices() { return t_services; }

CGdServicesScope::CGdServicesScope(const SGdServices& services) : m_previous(t_services) { t_services = services; }

CGdServicesScope::~CGdServicesScope() { t_services = m_previous; }
