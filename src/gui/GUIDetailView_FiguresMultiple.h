#pragma once
// The detail view's panel of several own figures: up to twelve tiles, one
// per figure, or one per unit type when more than twelve are selected;
// avatar first, then heroes, NPC units, strategy units, workers last. A
// press on a tile asks the game widget to act on its figures.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIDetailView_Base.h"
#include "res/ResUnitID.h"

class CGUIEntityGroupButton;
class CUIWidget;

class CGUIDetailView_FiguresMultiple : public CGUIDetailView_Base {
 public:
  static constexpr uint32_t kMaxTiles = 12;

  struct SMember {
    SGdEntityRef ref;
    CResUnitID unit;
    uint32_t task = 0;
    bool inActive = false;
  };
  struct SGroup {
    uint32_t inActive = 0;
    std::vector<SGdEntityRef> entities;
    CResUnitID unit;
    uint32_t sortKey = 5;
    CGUIEntityGroupButton* button = nullptr;
    CUIWidget* back = nullptr;
  };

  explicit CGUIDetailView_FiguresMultiple(CGUIDetailView* owner) : CGUIDetailView_Base(owner) {}
  ~CGUIDetailView_FiguresMultiple() override;

  bool Show(const CGUISelection& active, const CGUISelection& remainder) override;
  void OnStep(uint32_t step) override;
  void OnRender(CDspView* view) override;
  void Hide() override;

  // Members in selection order; more than twelve group by unit type. The
  // sort is stable, so equal keys keep the order of their first figures.
  static std::vector<SGroup> BuildGroups(const std::vector<SMember>& members);
  static uint32_t SortKey(uint32_t task, uint32_t unitKind);
  // Up to six tiles large, seven to twelve small.
  static uint32_t TileCount(size_t groups) { return groups <= 6 ? uint32_t(groups) : uint32_t(std::min<size_t>(groups, kMaxTiles)); }

  void CreateTiles();
  void RemoveTiles();
  void UpdateTileTooltips();
  const std::vector<SGroup>& GetGroups() const { return m_groups; }
  uint32_t GetTileCount() const { return m_tileCount; }

 private:
  void OnTileClick(CUIWidget* sender, const CUIMouseEvent* e);

  std::vector<SGroup> m_groups;
  uint32_t m_tileCount = 0;
  int m_tilesDirty = 0;
  bool m_remainderEmpty = true;
};
