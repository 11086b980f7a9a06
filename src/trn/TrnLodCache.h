#pragma once
// Pre-rendered colour images of terrain regions for far terrain: one target
// over the whole map at a texel per cell, refreshed inside a dirty rectangle,
// and a pool of region targets (16 of 512^2 on level 0, 32 of 256^2 on level
// 1) reused least recently used first. A slot used in a frame has age 1 and
// loses 1 a frame, so only slots idle for a whole frame are taken again.

#include <cstdint>
#include <memory>
#include <vector>

#include "trn/TrnSector.h"

class CDspBaseMain;
class CDspTexture;
class CDspView;
class CTrnData;

// What draws into the cache's targets; the terrain display fills it. Both
// are called inside the view's colour pass with the target already set.
class ITrnLodRenderer {
 public:
  virtual ~ITrnLodRenderer() = default;
  // The node's whole region into a slot target of the level.
  virtual void RenderLodRegion(CDspView& view, const CTrnSector& node, uint32_t level) = 0;
  // One leaf into the map target (the viewport covers its cells).
  virtual void RenderMapSector(CDspView& view, const CTrnSector& sector) = 0;
};

class CTrnLodCache {
 public:
  static constexpr uint32_t kLevels = 4;
  static constexpr uint32_t kTargetFormat = 20;  // A4R4G4B4
  static constexpr int32_t kResetCoordinate = -1000;

  struct SSlot {
    int32_t age = -1;
    std::unique_ptr<CDspTexture> texture;
    STrnCellRect rect{kResetCoordinate, kResetCoordinate, kResetCoordinate, kResetCoordinate};
  };

  // Slots, their targets, the grid texture and the view "Terrain LOD"; no
  // map target until SetMapSize.
  CTrnLodCache(CDspBaseMain& main, ITrnLodRenderer& renderer, CTrnData* data);
  ~CTrnLodCache();
  CTrnLodCache(const CTrnLodCache&) = delete;
  CTrnLodCache& operator=(const CTrnLodCache&) = delete;

  // The leaves RefreshDirty walks (null: none).
  void SetData(CTrnData* data) { m_data = data; }
  // A new map target of width x height texels, all of it dirty.
  void SetMapSize(uint32_t width, uint32_t height);
  // (level << 16) | slot of a slot holding the node's region, rendered when
  // newly taken; -1 when every slot of the levels from `firstLevel` up was
  // used this frame or the last.
  int32_t Acquire(const CTrnSector& node, uint32_t firstLevel);
  void AgeSlots();
  // Forgets the slots overlapping the rectangle and adds it to the dirty one.
  void Invalidate(const STrnCellRect& rect);
  void RefreshDirty();
  // Every slot forgotten, the whole map dirty.
  void Reset();

  uint32_t GetSlotCount(uint32_t level) const { return static_cast<uint32_t>(m_levels[level].size()); }
  const SSlot& GetSlot(uint32_t level, uint32_t index) const { return m_levels[level][index]; }
  CDspTexture* GetSlotTexture(int32_t acquired) const;
  CDspTexture* GetMapTarget() const { return m_mapTarget.get(); }
  CDspTexture* GetGridTexture() const { return m_grid.get(); }
  CDspView* GetView() const { return m_view; }
  bool IsDirty() const { return m_dirty; }
  const STrnCellRect& GetDirtyRect() const { return m_dirtyRect; }

 private:
  std::unique_ptr<CDspTexture> MakeTarget(uint32_t width, uint32_t height) const;
  static void SetUpSampling(const CDspTexture& texture);
  void MarkAllDirty();

  ITrnLodRenderer& m_renderer;
  CTrnData* m_data;
  std::vector<SSlot> m_levels[kLevels];
  CDspView* m_view = nullptr;
  std::unique_ptr<CDspTexture> m_mapTarget;
  std::unique_ptr<CDspTexture> m_grid;
  uint32_t m_mapWidth = 0;
  uint32_t m_mapHeight = 0;
  bool m_dirty = false;
  STrnCellRect m_dirtyRect;
};
