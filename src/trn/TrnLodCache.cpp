/*
 * Keeps rendered images of terrain regions in textures and redraws them only when needed. Two
 * stores share one view: the slot pool, filled on demand by Acquire, and the map target, redrawn
 * leaf by leaf by RefreshDirty. Both point the view at a target, open its colour pass and let the
 * renderer draw. AgeSlots has to run once a frame, or used slots come free only through Invalidate
 * or Reset. Those two draw nothing themselves: they forget slot images and leave the map target
 * dirty for the next RefreshDirty.
 */
#include "trn/TrnLodCache.h"

#include <algorithm>

#include "dsp/DspBaseMain.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "trn/TrnData.h"
#include "trn/TrnSectorList.h"

namespace {

// Levels 2 and 3 have no slots, so Acquire falls through them and returns -1 once levels 0 and 1
// have nothing to give.
constexpr uint32_t kSlotCounts[CTrnLodCache::kLevels] = {16, 32, 0, 0};
constexpr uint32_t kSlotSizes[CTrnLodCache::kLevels] = {512, 256, 128, 64};
constexpr uint32_t kGridSize = 64;
constexpr uint32_t kGridFormat = 1;  // A8R8G8B8
constexpr uint32_t kGridLine = 0xFFFFFFFFu;
constexpr uint32_t kGridFill = 0xFFCC33AAu;
constexpr uint32_t kLodFiltersLinear = 0x603;
constexpr uint32_t kLodAddressClamp = 0x502;

}  // namespace

CTrnLodCache::CTrnLodCache(CDspBaseMain& main, ITrnLodRenderer& renderer, CTrnData* data)
    : m_renderer(renderer), m_data(data) {
  for (uint32_t level = 0; level < kLevels; ++level) {
    m_levels[level].resize(kSlotCounts[level]);
    for (SSlot& slot : m_levels[level]) slot.texture = MakeTarget(kSlotSizes[level], kSlotSizes[level]);
  }
  m_grid = std::make_unique<CDspDynamicTexture>(kGridSize, kGridSize, kGridFormat, true, false, kDspTexture2D, false);
  SetUpSampling(*m_grid);
  SDspLockedRect locked;
  if (m_grid->Lock(locked, kDspLockWrite)) {
    for (uint32_t y = 0; y < kGridSize; ++y) {
      // Rows are stepped by the locked pitch, which may exceed the 64 * 4 = 256 bytes of texels in
      // a row.
      auto* row = reinterpret_cast<uint32_t*>(locked.data + size_t(y) * locked.pitch);
      for (uint32_t x = 0; x < kGridSize; ++x) row[x] = (x == 0 || y == 0) ? kGridLine : kGridFill;
    }
    m_grid->Unlock();
  }
  m_view = main.CreateView("Terrain LOD", nullptr, 0);
}

CTrnLodCache::~CTrnLodCache() {
  // The body runs before the members are destroyed, so the view goes before the textures it may
  // still have as targets.
  if (m_view) m_view->Release();
}

std::unique_ptr<CDspTexture> CTrnLodCache::MakeTarget(uint32_t width, uint32_t height) const {
  auto target = std::make_unique<CDspRendertargetTexture>(width, height, kTargetFormat, kDspTexAutoMipmaps);
  SetUpSampling(*target);
  return target;
}

void CTrnLodCache::SetUpSampling(const CDspTexture& texture) {
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  if (!manager || !texture.IsValid()) return;
  manager->SetUseOwnSamplerStates(texture.GetHandle(), true);
  manager->SetSamplerState(texture.GetHandle(), kDspSamplerFilters, kLodFiltersLinear);
  manager->SetSamplerState(texture.GetHandle(), kDspSamplerAddress, kLodAddressClamp);
}

void CTrnLodCache::SetMapSize(uint32_t width, uint32_t height) {
  m_mapTarget = MakeTarget(width, height);
  m_mapWidth = width;
  m_mapHeight = height;
  // Has to follow the two assignments, because the dirty rectangle is made from the stored size.
  MarkAllDirty();
}

void CTrnLodCache::MarkAllDirty() {
  m_dirtyRect = {0, 0, static_cast<int32_t>(m_mapWidth), static_cast<int32_t>(m_mapHeight)};
  m_dirty = true;
}

int32_t CTrnLodCache::Acquire(const CTrnSector& node, uint32_t firstLevel) {
  const STrnCellRect rect = node.GetRect();
  for (uint32_t level = std::min(firstLevel, kLevels - 1); level < kLevels; ++level) {
    std::vector<SSlot>& slots = m_levels[level];
    int32_t candidate = -1;
    for (uint32_t i = 0; i < slots.size(); ++i) {
      SSlot& slot = slots[i];
      // A match counts even at a negative age: the image is still intact, so the slot is revived
      // without rendering.
      if (slot.rect.x0 == rect.x0 && slot.rect.y0 == rect.y0 && slot.rect.x1 == rect.x1 && slot.rect.y1 == rect.y1) {
        slot.age = 1;
        return static_cast<int32_t>((level << 16) | i);
      }
      // Among slots free to take, the lowest age wins, so one at -5 goes before one at -1; on
      // equal ages the lower index stays.
      if (slot.age < 0 && (candidate < 0 || slot.age < slots[candidate].age)) candidate = static_cast<int32_t>(i);
    }
    if (candidate < 0) continue;
    SSlot& slot = slots[candidate];
    slot.age = 1;
    slot.rect = rect;
    if (m_view) {
      m_view->SetTarget(slot.texture.get(), 0);
      if (m_view->BeginScene(kDspPassColor)) {
        m_renderer.RenderLodRegion(*m_view, node, level);
        m_view->EndScene();
      }
    }
    // Level 1, slot 5 gives 0x10005 = 65541, which GetSlotTexture splits again by shift and mask.
    return static_cast<int32_t>((level << 16) | static_cast<uint32_t>(candidate));
  }
  return -1;
}

CDspTexture* CTrnLodCache::GetSlotTexture(int32_t acquired) const {
  if (acquired < 0) return nullptr;
  const uint32_t level = static_cast<uint32_t>(acquired) >> 16;
  const uint32_t index = static_cast<uint32_t>(acquired) & 0xFFFF;
  if (level >= kLevels || index >= m_levels[level].size()) return nullptr;
  return m_levels[level][index].texture.get();
}

void CTrnLodCache::AgeSlots() {
  for (std::vector<SSlot>& slots : m_levels) {
    for (SSlot& slot : slots) --slot.age;
  }
}

void CTrnLodCache::Invalidate(const STrnCellRect& rect) {
  for (std::vector<SSlot>& slots : m_levels) {
    for (SSlot& slot : slots) {
      if (!slot.rect.Overlaps(rect)) continue;
      // The slot is free at once, even if it was acquired this frame, so a number handed out
      // earlier may soon name another region's image. The reset coordinates keep Acquire from
      // matching the old region.
      slot.age = -1;
      slot.rect = {kResetCoordinate, kResetCoordinate, kResetCoordinate, kResetCoordinate};
    }
  }
  if (m_dirty) {
    // The union is a bounding box: {0,0,8,8} and {24,24,32,32} become {0,0,32,32}, cells between
    // them included.
    m_dirtyRect = {std::min(m_dirtyRect.x0, rect.x0), std::min(m_dirtyRect.y0, rect.y0),
                   std::max(m_dirtyRect.x1, rect.x1), std::max(m_dirtyRect.y1, rect.y1)};
  } else {
    m_dirtyRect = rect;
  }
  m_dirty = true;
}

void CTrnLodCache::RefreshDirty() {
  // Without terrain or target the rectangle waits for them.
  if (!m_dirty || !m_data || !m_view || !m_mapTarget) return;
  CTrnSectorList leaves(64);
  m_data->CollectOverlapping(leaves, {0, 0, static_cast<int32_t>(m_mapWidth), static_cast<int32_t>(m_mapHeight)});
  for (CTrnSector* sector : leaves) {
    const STrnCellRect r = sector->GetRect();
    // A leaf that only touches the dirty rectangle is redrawn whole, in a viewport of one texel
    // per cell at its own place on the map.
    if (!r.Overlaps(m_dirtyRect)) continue;
    m_view->SetTargetRect(static_cast<uint32_t>(r.x0), static_cast<uint32_t>(r.y0), static_cast<uint32_t>(r.x1 - r.x0),
                          static_cast<uint32_t>(r.y1 - r.y0), m_mapTarget.get(), 0);
    if (m_view->BeginScene(kDspPassColor)) {
      m_renderer.RenderMapSector(*m_view, *sector);
      m_view->EndScene();
    }
  }
  m_dirty = false;
}

void CTrnLodCache::Reset() {
  for (std::vector<SSlot>& slots : m_levels) {
    for (SSlot& slot : slots) {
      slot.age = -1;
      slot.rect = {kResetCoordinate, kResetCoordinate, kResetCoordinate, kResetCoordinate};
    }
  }
  MarkAllDirty();
}
