/*
 * Shows several selected figures as a grid of tiles. Show turns the selection into sorted groups
 * and marks the tiles as outdated; OnRender then builds the widgets, and OnStep keeps their
 * tooltips current. Each entry of m_groups holds both its figures and its tile's widgets, so the
 * tiles must be removed before the groups are replaced. A click hands the figures of the pressed
 * tile to the owner as an event.
 */
#include "gui/GUIDetailView_FiguresMultiple.h"

#include <algorithm>

#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIEntityTooltips.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIPortraitManager.h"
#include "gui/GUISelection.h"
#include "ui/BaseDelegate.h"
#include "ui/UIEvent.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIWidgetRecords.h"

namespace {

using TilePanelMouse = CBaseDelegateImpl2<CGUIDetailView_FiguresMultiple, CUIWidget*, const CUIMouseEvent*>;

constexpr uint32_t kOwnLivingFigures = 16;

// A tile's back lies on the detail view's frame, a sibling of the same tree
// depth. Batches of one depth are ordered by their material, not by the
// widget tree, so the tile draws one level higher to stay on top.
class CTileBack final : public CUIWidget {
 public:
  using CUIWidget::CUIWidget;
  int32_t GetDepth() const override { return CUIWidget::GetDepth() + 2; }
};

// The xs are indexed by column and the ys by row. The large grid has 3 columns and at most 2 rows
// for 6 tiles, the small one 4 by 3 for 12, so the zeros that pad the large tables are not read.
struct STileLayout {
  float backW, backH;
  float button[4];  // x, y, w, h in the back
  float xs[4];
  float ys[3];
  uint32_t columns;
  const char* selected;
  const char* up;
};

const STileLayout& TileLayout(bool small) {
  static const STileLayout kLarge[2] = {
      {56, 60, {3, 3, 50, 54}, {11, 69, 127, 0}, {100, 168, 0}, 3,
       "base/gfx/ui/detail_view/detail_unit_back_selected.tga", "base/gfx/ui/detail_view/detail_unit_back_up.tga"},
      {42, 50, {2.25f, 3, 37.5f, 44}, {8.25f, 51.75f, 95.25f, 0}, {100, 168, 0}, 3,
       "base/gfx/ui/detail_view/detail_unit_back_selected.tga", "base/gfx/ui/detail_view/detail_unit_back_up.tga"}};
  static const STileLayout kSmall[2] = {
      {44, 48, {3, 3, 38, 42}, {7, 53, 99, 145}, {99, 156, 212}, 4,
       "base/gfx/ui/detail_view/detail_unit_back_small_selected.tga",
       "base/gfx/ui/detail_view/detail_unit_back_small_up.tga"},
      {33, 44, {2.25f, 3, 28.5f, 38}, {5.25f, 39.75f, 74.25f, 108.75f}, {99, 156, 212}, 4,
       "base/gfx/ui/detail_view/detail_unit_back_small_selected.tga",
       "base/gfx/ui/detail_view/detail_unit_back_small_up.tga"}};
  const int wide = UIIsWideScreen() ? 1 : 0;
  return small ? kSmall[wide] : kLarge[wide];
}

}  // namespace

// Removing the tiles goes through m_owner, so the detail view must still be alive here.
CGUIDetailView_FiguresMultiple::~CGUIDetailView_FiguresMultiple() { RemoveTiles(); }

uint32_t CGUIDetailView_FiguresMultiple::SortKey(uint32_t task, uint32_t unitKind) {
  // The task is tested before the unit kind, so a worker gets 4 and goes behind the strategy units
  // whatever its kind.
  if (task == CGdFigure::kTaskWorker) return 4;
  switch (unitKind) {
    case CResUnitID::kKindAvatar: return 0;
    case CResUnitID::kKindHero: return 1;
    case CResUnitID::kKindNPC: return 2;
    case CResUnitID::kKindRTS: return 3;
    default: return 5;
  }
}

std::vector<CGUIDetailView_FiguresMultiple::SGroup> CGUIDetailView_FiguresMultiple::BuildGroups(
    const std::vector<SMember>& members) {
  // The number of figures decides, not the number of types: 12 figures of one type give 12 tiles,
  // 13 give a single tile. With 13 different types there are still 13 groups, and TileCount cuts
  // the tiles to 12.
  const bool grouping = members.size() > kMaxTiles;
  std::vector<SGroup> groups;
  for (const SMember& m : members) {
    if (grouping) {
      auto same = std::find_if(groups.begin(), groups.end(), [&](const SGroup& g) {
        return g.unit.GetKind() == m.unit.GetKind() && g.unit.GetID() == m.unit.GetID();
      });
      if (same != groups.end()) {
        // A later figure adds only its reference; active mark and sort key stay those of the
        // group's first figure.
        same->entities.push_back(m.ref);
        continue;
      }
    }
    SGroup g;
    g.inActive = m.inActive ? 1 : 0;
    g.entities = {m.ref};
    g.unit = m.unit;
    g.sortKey = SortKey(m.task, m.unit.GetKind());
    groups.push_back(std::move(g));
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const SGroup& a, const SGroup& b) { return a.sortKey < b.sortKey; });
  return groups;
}

bool CGUIDetailView_FiguresMultiple::Show(const CGUISelection& active, const CGUISelection& remainder) {
  if (active.GetCount() + remainder.GetCount() < 2 || active.GetKind() != static_cast<int32_t>(kOwnLivingFigures) ||
      active.GetCount() == 0) {
    return false;
  }
  if (active.Entities().begin()->category != kGdCategoryFigure) return false;
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (!ids) return false;
  GUIEntityRefSet all = active.Entities();
  all.insert(remainder.Entities().begin(), remainder.Entities().end());
  std::vector<SMember> members;
  for (const SGdEntityRef& ref : all) {
    const auto* figure = dynamic_cast<const CGdFigure*>(ids->GetEntityByRef(ref));
    // References that no longer lead to a figure are dropped, so there can be fewer members than
    // selected entities.
    if (!figure) continue;
    members.push_back({ref, CResUnitID(figure->GetUnitId(), figure->GetUnitKind()), figure->GetTask(),
                       active.Contains(ref)});
  }
  // The old groups hold the pointers needed to take their tiles off the detail view; replacing the
  // groups first would leave those tiles behind.
  RemoveTiles();
  m_groups = BuildGroups(members);
  m_remainderEmpty = remainder.GetCount() == 0;
  m_tilesDirty = 1;
  return true;
}

void CGUIDetailView_FiguresMultiple::OnRender(CDspView* /*view*/) {
  if (!m_tilesDirty) return;
  RemoveTiles();
  CreateTiles();
  m_tilesDirty = 0;
}

void CGUIDetailView_FiguresMultiple::CreateTiles() {
  CGUIGameWidget* game = m_owner->GetGameWidget();
  CGUIPortraitManager* portraits = game ? game->GetPortraitManager() : nullptr;
  m_tileCount = TileCount(m_groups.size());
  const STileLayout& layout = TileLayout(m_groups.size() > 6);
  for (uint32_t i = 0; i < m_tileCount; ++i) {
    SGroup& g = m_groups[i];
    // Tiles fill a row before the next one starts: in the small layout tile 7 has column 7 % 4 = 3
    // and row 7 / 4 = 1, which places it at x 145 and y 156.
    const float x = layout.xs[i % layout.columns];
    const float y = layout.ys[i / layout.columns];
    auto* back = new CTileBack("gui_detail_view_unit_back", u"", SUIRect{x, y, x + layout.backW, y + layout.backH},
                               m_owner);
    back->SetBackgroundColor(0xFFFFFFFF);
    // The selected look marks the active part of a larger selection.
    back->SetTexture(g.inActive && !m_remainderEmpty ? layout.selected : layout.up, 0);
    const float* b = layout.button;
    auto* button = new CGUIEntityGroupButton("gui_detail_view_unit_button",
                                             SUIRect{b[0], b[1], b[0] + b[2], b[1] + b[3]}, back);
    button->SetRecord<kRecMouseDown>(TilePanelMouse(this, &CGUIDetailView_FiguresMultiple::OnTileClick));
    button->SetRecord<kRecDoubleClick>(TilePanelMouse(this, &CGUIDetailView_FiguresMultiple::OnTileClick));
    button->SetEntities(g.entities, portraits);
    g.back = back;
    g.button = button;
  }
  // The tiles are made while the layers draw, after the game widget drew the
  // portraits asked for until then: those the tiles asked for are drawn now,
  // so that a tile shows its picture in the frame it appears.
  if (portraits) portraits->RenderDirtyPortraits();
  // Without this the new tiles would have no tooltip text until the next step.
  UpdateTileTooltips();
}

void CGUIDetailView_FiguresMultiple::RemoveTiles() {
  for (SGroup& g : m_groups) {
    // Only the back is taken off, as the button is its child. Both pointers are cleared, so a
    // second call, as from Hide and then the destructor, finds nothing to remove.
    if (g.back) m_owner->RemoveChild(g.back, 1);
    g.back = nullptr;
    g.button = nullptr;
  }
  m_tileCount = 0;
}

void CGUIDetailView_FiguresMultiple::OnStep(uint32_t /*step*/) { UpdateTileTooltips(); }

void CGUIDetailView_FiguresMultiple::UpdateTileTooltips() {
  const CGdPlayerBase* player = m_owner->GetLocalPlayer();
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (!player || !ids) return;
  for (const SGroup& g : m_groups) {
    // Groups past the twelfth have no tile, and neither has a group whose tiles are not built yet.
    if (!g.button) continue;
    g.button->SetTooltipWidth(UIIsWideScreen() ? 187.5f : 250.0f);
    g.button->SetTooltipCorner(1, {206, 563});
    std::vector<CGdFigure*> figures;
    for (const SGdEntityRef& ref : g.entities) {
      if (auto* f = dynamic_cast<CGdFigure*>(ids->GetEntityByRef(ref))) figures.push_back(f);
    }
    if (figures.empty()) continue;
    // The group's stored size picks the text, not the number of figures still found: a group of
    // three with one figure left keeps the group tooltip. A single figure with sort key 5 gets
    // none.
    if (g.entities.size() == 1 && g.sortKey <= 4) {
      g.button->SetTooltipText(GetFigureTooltipText(*figures.front(), player));
    } else if (g.entities.size() >= 2) {
      g.button->SetTooltipText(GetFigureGroupTooltipText(figures, player));
    }
  }
}

void CGUIDetailView_FiguresMultiple::Hide() { RemoveTiles(); }

void CGUIDetailView_FiguresMultiple::OnTileClick(CUIWidget* sender, const CUIMouseEvent* e) {
  const auto* button = dynamic_cast<const CGUIEntityGroupButton*>(sender);
  if (button) m_owner->PostEntitiesEvent(kGUIEventDetailViewClick, e, button->GetEntities());
}
