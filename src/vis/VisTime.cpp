/*
 * Holds a single CVisTime; while it exists, CreateInstance returns it and ignores the new value.
 */
#include "vis/VisTime.h"

namespace {

CVisTime* g_visTime = nullptr;

}  // namespace

CVisTime* CVisTime::CreateInstance(int32_t value) {
  if (!g_visTime) g_visTime = new CVisTime(value);
  return g_visTime;
}

CVisTime* CVisTime::Instance() { return g_visTime; }

void CVisTime::DestroyInstance() {
  delete g_visTime;
  g_visTime = nullptr;
}
