/*
 * Shares one resource per tree name by reference count and collects billboard quads into one
 * vertex buffer per composite texture. BeginFrame has to run before a frame's quads are added: it
 * updates the resources, closes every batch, enlarges those that ran full and locks them again
 * from quad zero. AddBillboard then appends through the batch's write pointer, which is good until
 * the next BeginFrame or the destructor unlocks the buffer. A batch exists only for a name whose
 * texture RegisterBillboardTexture could load.
 */
#include "pln/PlnMain.h"

#include <cstring>

#include "base/FastRandom.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspTexture.h"
#include "pln/PlnHandlers.h"
#include "pln/PlnGeometry.h"
#include "pln/PlnMaterials.h"
#include "pln/PlnResource.h"
#include "pln/PlnWind.h"
#include "pln/TreeRT/TreeRT.h"

CPlnMain::CPlnMain() {
  if (!CDspBaseTextures::Get()) return;
  m_white = std::make_unique<CDspDynamicTexture>(64, 64, 1, false, false, kDspTexture2D, false);
  // Without a device the texture cannot be filled; it then stays unwritten.
  SDspLockedRect rect;
  if (m_white->IsValid() && m_white->Lock(rect)) {
    // The row pitch can be wider than 64 pixels, so the fill covers pitch times 64 rows, padding
    // included.
    if (rect.data) std::memset(rect.data, 0xFF, static_cast<size_t>(rect.pitch) * 64);
    m_white->Unlock();
  }
  RebuildBillboardIndices();
  PlnCreateBillboardPrograms(m_billboardPs, m_billboardVs);
}

CPlnMain::~CPlnMain() {
  for (SBatch& batch : m_batches) {
    if (batch.vertices && batch.vertices->IsLocked()) batch.vertices->Unlock();
  }
}

std::unique_ptr<CPlnWind> CPlnMain::CreateWind(const SPlnWindParameters& parameters, CFastRandom& random) {
  return std::make_unique<CPlnWindST>(parameters, random);
}

void CPlnMain::RebuildBillboardIndices() {
  m_indices.reset();
  auto indices = std::make_unique<CDspStdIndices>(6 * m_maxQuads, kPlnVertexUsage);
  uint16_t* out = nullptr;
  if (!indices->LockAll(out) || !out) return;
  // Quad i owns vertices 4i to 4i+3 and is split between its first and third corner; quad 2 gives
  // 8, 9, 10 and 8, 10, 11.
  for (uint32_t i = 0; i < m_maxQuads; ++i) {
    const auto v = static_cast<uint16_t>(4 * i);
    const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                              v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
    std::memcpy(out + 6 * i, quad, sizeof(quad));
  }
  indices->Unlock();
  m_indices = std::move(indices);
}

void CPlnMain::LockBatch(SBatch& batch) {
  void* data = nullptr;
  // After a failed lock the write pointer is null, and AddBillboard drops quads without counting
  // them.
  batch.write = batch.vertices->Lock(data, 0, 0, true) ? static_cast<uint8_t*>(data) : nullptr;
  batch.quadCount = 0;
}

void CPlnMain::BeginFrame(const CGeoVector3& camera) {
  UpdateResources(camera);
  for (SBatch& batch : m_batches) {
    if (batch.vertices->IsLocked()) batch.vertices->Unlock();
    // Growing by half takes a batch from 100 quads to 150 and then 225. All batches share one
    // index buffer, so it is rebuilt only when a batch outgrows the largest size so far.
    if (batch.overflow) {
      batch.capacity += batch.capacity / 2;
      if (batch.capacity > m_maxQuads) {
        m_maxQuads = batch.capacity;
        RebuildBillboardIndices();
      }
      batch.vertices = std::make_unique<CPlnBillboardVertices>(4 * batch.capacity, kPlnBillboardUsage);
      batch.overflow = false;
    }
    LockBatch(batch);
  }
}

CDspTexture* CPlnMain::RegisterBillboardTexture(const std::string& name) {
  for (const STextureEntry& e : m_textures) {
    if (e.name == name) return e.texture.get();
  }
  // The entry is stored even when loading failed, so a later request for the same name returns
  // null without trying the file again.
  m_textures.push_back({PlnLoadTexture(name, 0x501), name});
  CDspTexture* texture = m_textures.back().texture.get();
  if (!texture) return nullptr;
  SBatch batch;
  batch.name = name;
  batch.texture = texture;
  batch.vertices = std::make_unique<CPlnBillboardVertices>(4 * kInitialQuads, kPlnBillboardUsage);
  LockBatch(batch);
  m_batches.push_back(std::move(batch));
  m_batchByName.clear();
  for (size_t i = 0; i < m_batches.size(); ++i) m_batchByName[m_batches[i].name] = i;
  return texture;
}

void CPlnMain::AddBillboard(const std::string& name, const float position[3], const SPlnBillboardVertex quad[4]) {
  const auto found = m_batchByName.find(name);
  if (found == m_batchByName.end()) return;
  SBatch& batch = m_batches[found->second];
  // The quad is lost for this frame; the flag makes the next BeginFrame enlarge the buffer.
  if (batch.quadCount >= batch.capacity) {
    batch.overflow = true;
    return;
  }
  if (!batch.write) return;
  for (int i = 0; i < 4; ++i) {
    SPlnBillboardVertex v = quad[i];
    for (int k = 0; k < 3; ++k) v.position[k] += position[k];
    std::memcpy(batch.write, &v, sizeof(v));
    batch.write += sizeof(v);
  }
  ++batch.quadCount;
}

// ---------------------------------------------------------------------------

CPlnMainST::CPlnMainST(CFastRandom* clockRandom)
    : m_clockRandom(clockRandom),
      m_context(std::make_unique<CTreeRTContext>([this]() -> uint32_t {
        // The pointer is read at each call, so a generator adopted later by CreateWind takes
        // effect; until then the value is 0.
        return m_clockRandom ? m_clockRandom->NextRaw() : 0u;
      })) {}

CPlnMainST::~CPlnMainST() {
  // Every node should have released its resource; those left still go
  // before the context their trees were made in.
  m_resources.clear();
}

std::unique_ptr<CPlnWind> CPlnMainST::CreateWind(const SPlnWindParameters& parameters, CFastRandom& random) {
  // Only the first wind's generator is adopted, and it is kept by pointer, so it must live as long
  // as the context may ask for a value.
  if (!m_clockRandom) m_clockRandom = &random;
  return CPlnMain::CreateWind(parameters, random);
}

CPlnResource* CPlnMainST::AcquireResource(const std::string& name, int seed) {
  const auto found = m_resources.find(name);
  if (found != m_resources.end()) {
    ++found->second.references;
    return found->second.resource.get();
  }
  SEntry entry;
  entry.seed = seed;
  entry.references = 1;
  entry.resource = std::make_unique<CPlnResourceST>(*this, name, seed, 0.0f);
  CPlnResource* resource = entry.resource.get();
  m_resources.emplace(name, std::move(entry));
  return resource;
}

void CPlnMainST::ReleaseResource(CPlnResource* resource) {
  for (auto it = m_resources.begin(); it != m_resources.end(); ++it) {
    if (it->second.resource.get() != resource) continue;
    if (--it->second.references <= 0) m_resources.erase(it);
    return;
  }
}

void CPlnMainST::UpdateResources(const CGeoVector3& camera) {
  const float position[3] = {camera.x, camera.y, camera.z};
  static constexpr float kDirection[3] = {1.0f, 0.0f, 0.0f};
  // The camera enters the shared context before any resource refreshes its leaf table. Only the
  // position follows the view; the direction is constant.
  CTreeRT::SetCamera(*m_context, position, kDirection);
  for (auto& [name, entry] : m_resources) entry.resource->UpdateLeafBillboards();
}

int CPlnMainST::GetReferenceCount(const std::string& name) const {
  const auto found = m_resources.find(name);
  return found == m_resources.end() ? 0 : found->second.references;
}
