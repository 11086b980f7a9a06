#pragma once
// The leaf of the sector tree: 32 x 32 cells of near terrain. Its triangles
// are sorted into one list per texture combination, each with its vertices
// prepared once per build and only copied per frame; a static stream holds
// the 33 x 33 corner heights. Height changes replace heights in place.

#include <map>
#include <memory>
#include <vector>

#include "trn/TrnSector.h"

class CDspSingleScalarVertices;

class CTrnSectorAtom final : public CTrnSector {
 public:
  static constexpr int32_t kSize = 32;
  static constexpr uint32_t kCorners = 33;
  static constexpr uint32_t kSlotCodes = 43;

  // Heights loaded, no lists until BuildGeometry.
  CTrnSectorAtom(CTrnData& data, const STrnSectorOrigin& origin);
  ~CTrnSectorAtom() override;

  uint32_t GetCombinationVertices(uint32_t combination, STrnVertex* destination, uint32_t room) const override;
  void BindHeightStream(CDspView* view) const override;
  void CountCombinations(CTrnCombinationCounts& counts) const override;
  void Build() override;
  void BuildGeometry(const CTrnCombinationTable& combinations) override;
  bool RebuildGeometry(const STrnCellRect& rect, const CTrnCombinationTable& combinations) override;
  bool ReloadHeights(const STrnCellRect& rect) override;

  // The slot value of a code (0-42) at a corner (0-2): a x 0.33333322 + b,
  // -1 x that + -1 for codes with a rank of 3.
  static float SlotValue(uint32_t code, uint32_t corner);

  struct STriangle {
    uint16_t x = 0;        // absolute cell
    uint16_t y = 0;
    uint16_t pattern = 0;  // 2 x parity + triangle of the cell
    uint16_t code = 0;     // slot code
  };
  struct SList {
    std::vector<STriangle> triangles;
    std::vector<STrnVertex> vertices;  // 3 per triangle
  };
  const std::map<uint32_t, SList>& GetLists() const { return m_lists; }
  const CDspSingleScalarVertices& GetHeightStream() const { return *m_heightStream; }

 private:
  void LoadHeights();

  std::map<uint32_t, SList> m_lists;
  std::unique_ptr<CDspSingleScalarVertices> m_heightStream;
};
