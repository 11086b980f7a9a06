/*
 * Keeps one process-wide map from family name to GLSL text, filled from the built-in table on
 * first use and guarded by a mutex.
 */
#include "platform/display/gl/GlShaderSources.h"

#include <map>
#include <mutex>

#include "platform/display/gl/GlDirect3D9.h"
#include "platform/display/gl/GlShaderTable.h"

namespace {

struct SRegistry {
  std::mutex mutex;
  std::map<std::string, std::string> sources;
};

SRegistry& Registry() {
  // Never deleted, so lookups made while static objects are being destroyed still find a live map.
  static SRegistry* registry = [] {
    auto* r = new SRegistry();
    // With two table entries of one family the first stays, whereas a later registration replaces
    // the text.
    for (const SGlShaderTableEntry& e : kGlShaderTable) r->sources.emplace(e.family, e.source);
    return r;
  }();
  return *registry;
}

}  // namespace

void DspGlRegisterShaderSource(const std::string& family, const std::string& source) {
  SRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.sources[family] = source;
}

const std::string* GlFindShaderSource(const std::string& family) {
  SRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  auto it = r.sources.find(family);
  // Entries are never removed, so the pointer stays valid.
  return it == r.sources.end() ? nullptr : &it->second;
}
