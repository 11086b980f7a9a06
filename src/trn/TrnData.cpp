/*
 * Builds the terrain's top-level sectors once, in the constructor, and afterwards hands each
 * request to every one of them in turn. Construction takes the size from the height field, checks
 * the texture map against it, counts texture use and then creates the sectors. Later calls filter
 * nothing at this level: rectangle, camera and draw distance reach the sectors unchanged.
 */
#include "trn/TrnData.h"

#include <stdexcept>

#include "base/DbgLogger.h"
#include "geo/TrnHeightField.h"

CTrnData::CTrnData(const CTrnHeightField& heights, const STrnTextureIndexMap& map) : m_heights(heights), m_map(map) {
  // A field without levels leaves both sizes at zero, so the loops below do nothing and no sector
  // is made.
  if (heights.GetLevelCount() > 0) {
    m_width = heights.GetColumns();
    m_height = heights.GetRows();
  }
  // Atoms read the map at every corner point of the field: a smaller map
  // would be read past its end.
  if (m_width * m_height > 0 && (map.indices == nullptr || map.width < m_width || map.height < m_height)) {
    throw std::invalid_argument("CTrnData: the texture-index map is smaller than the height field");
  }
  for (uint32_t y = 0; y < m_height; ++y) {
    for (uint32_t x = 0; x < m_width; ++x) {
      const uint8_t index = map.At(x, y);
      if (index < kTextureCount) {
        ++m_textureCounts[index];
      } else {
        ++m_invalidIndices;
      }
    }
  }
  if (m_invalidIndices > 0) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "Terrain",
                                         "%u cells have a texture index above 31; they are not counted or drawn.",
                                         m_invalidIndices);
  }
  // Integer division drops the remainder: 300 columns give 300 / 128 = 2 sectors per row, covering
  // columns 0 to 255.
  for (uint32_t i = 0; i < m_height / kSectorSize; ++i) {
    for (uint32_t j = 0; j < m_width / kSectorSize; ++j) {
      // The sector receives this object while it is still being constructed: sizes, map and counts
      // are set by now, but m_sectors holds just the sectors built earlier.
      auto sector = std::make_unique<CTrnSector>(
          *this, STrnSectorOrigin(int32_t(j) * kSectorSize, int32_t(i) * kSectorSize), kSectorSize, kSectorSize);
      sector->Build();
      m_sectors.push_back(std::move(sector));
    }
  }
}

CTrnData::~CTrnData() = default;

void CTrnData::BuildGeometry(const CTrnCombinationTable& combinations) {
  for (const std::unique_ptr<CTrnSector>& sector : m_sectors) sector->BuildGeometry(combinations);
}

void CTrnData::RebuildGeometry(const STrnCellRect& rect, const CTrnCombinationTable& combinations) {
  for (const std::unique_ptr<CTrnSector>& sector : m_sectors) sector->RebuildGeometry(rect, combinations);
}

void CTrnData::ReloadHeights(const STrnCellRect& rect) {
  for (const std::unique_ptr<CTrnSector>& sector : m_sectors) sector->ReloadHeights(rect);
}

void CTrnData::CollectVisible(const CGeoCamera& camera, std::vector<CTrnSector*>& list, float drawDistance) {
  for (const std::unique_ptr<CTrnSector>& sector : m_sectors) sector->CollectVisible(camera, list, drawDistance);
}

void CTrnData::CollectOverlapping(CTrnSectorList& list, const STrnCellRect& rect) {
  for (const std::unique_ptr<CTrnSector>& sector : m_sectors) sector->CollectOverlapping(list, rect);
}
