/*
 * Keeps a machine's listeners and tells them when it finishes or is destroyed. Adding does not
 * check for duplicates: a listener added twice is told twice and has to be removed twice.
 */
#include "path/core/PathMachine.h"

#include <algorithm>

template <class Fn>
void CPathMachineBase::Notify(Fn&& fn) {
  // Over a copy: listeners may come and go while being told; one removed
  // meanwhile is not told.
  const std::vector<SListener> copy = m_listeners;
  for (const SListener& l : copy) {
    if (HasListener(l.listener)) fn(*l.listener);
  }
}

// The derived search is already gone here, so listeners must not call its virtual methods.
CPathMachineBase::~CPathMachineBase() {
  Notify([this](CPathMachineBaseListener& l) { l.OnPathMachineDeleted(this); });
}

void CPathMachineBase::AddListener(CPathMachineBaseListener* listener, const char* tag) {
  if (listener) m_listeners.push_back({listener, tag});
}

void CPathMachineBase::RemoveListener(CPathMachineBaseListener* listener) {
  // Drops the first matching entry only; an unknown listener is ignored.
  auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                         [&](const SListener& l) { return l.listener == listener; });
  if (it != m_listeners.end()) m_listeners.erase(it);
}

bool CPathMachineBase::HasListener(const CPathMachineBaseListener* listener) const {
  return std::any_of(m_listeners.begin(), m_listeners.end(),
                     [&](const SListener& l) { return l.listener == listener; });
}

void CPathMachineBase::NotifyFinished() {
  Notify([this](CPathMachineBaseListener& l) { l.OnPathMachineFinished(this); });
}
