/*
 * Reads a record's model entries and answers queries by scanning them in stored order, so the
 * first match wins. The single-entry searches return pointers into the list, valid only while its
 * entries stay in place, whereas the collecting ones return copies. The main shape getters pass
 * the name of the first kind 1 entry to the shared mesh cache, which reads the model file on first
 * request.
 */
#include "res/ResModelList.h"

#include "base/BaseStream.h"
#include "base/FsFileSystem.h"
#include "res/ResMeshCache.h"

namespace {
// Value, kind, flags and 4 bytes for each of the two strings: 14 in all.
constexpr uint32_t kMinModelBytes = 4 + 1 + 1 + 4 + 4;
}  // namespace

CResModelList::CResModelList(CBaseStreamInput& in) {
  const uint32_t count = StreamReadCount(in, kMinModelBytes);
  m_entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SResModel m;
    m.Value = StreamRead<uint32_t>(in);
    m.Kind = StreamRead<uint8_t>(in);
    m.Flags = StreamRead<uint8_t>(in);
    StreamReadString(in, m.FileName);
    StreamReadString(in, m.Second);
    m_entries.push_back(std::move(m));
  }
}

const SResModel* CResModelList::Find(uint8_t kind, uint32_t variant) const {
  for (const SResModel& m : m_entries) {
    // Only bit 0 is compared, so flags 3 count as variant 1. A variant above 1 matches nothing.
    if (m.Kind == kind && uint32_t(m.Flags & 1) == variant) return &m;
  }
  return nullptr;
}

const SResModel* CResModelList::FindByExtension(uint8_t kind, const std::string& extension) const {
  for (const SResModel& m : m_entries) {
    if (m.Kind == kind && PathGetExtension(m.FileName) == extension) return &m;
  }
  return nullptr;
}

// Without an entry of the kind the name is empty; the mesh cache answers an empty name with null
// shapes.
std::string CResModelList::GetName(uint8_t kind) const {
  for (const SResModel& m : m_entries) {
    if (m.Kind == kind) return m.FileName;
  }
  return std::string();
}

std::vector<SResModel> CResModelList::Collect(uint32_t variant) const {
  std::vector<SResModel> out;
  for (const SResModel& m : m_entries) {
    if (uint32_t(m.Flags & 1) == variant) out.push_back(m);
  }
  return out;
}

std::vector<SResModel> CResModelList::CollectByExtension(const std::string& extension) const {
  std::vector<SResModel> out;
  for (const SResModel& m : m_entries) {
    if (PathGetExtension(m.FileName) == extension) out.push_back(m);
  }
  return out;
}

const CGeoMesh* CResModelList::GetMainMesh() const { return CResMeshCache::Instance()->Get(GetMainName()); }

const CGeoOBBTree* CResModelList::GetMainShape1() const {
  return CResMeshCache::Instance()->GetCollisionOBBTree(GetMainName());
}

const CGeoMesh* CResModelList::GetMainShape2() const {
  return CResMeshCache::Instance()->GetPlacementMesh(GetMainName());
}

const CGeoOBBTree* CResModelList::GetMainShape3() const {
  return CResMeshCache::Instance()->GetPlacementOBBTree(GetMainName());
}
