/*
 * Tracks a drag box between a fixed anchor and a moving point, and draws it. Begin stores the
 * anchor and shows an empty box, DragTo replaces the box with the one spanning anchor and pointer,
 * and End clears and hides it. Render passes to the base class only while the box is active and
 * has area, so a press without movement draws nothing. Draw queues the outline itself and leaves
 * the rest to the base widget.
 */
#include "ui/UISelectionRectangle.h"

#include <algorithm>
#include <cmath>

#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIToolkit.h"

namespace {

// Positions are already in clip space; the spare floats bring the vertex to the 32 bytes passed as
// its size to AddVertices.
struct SLineVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
  float spare[2];
};
static_assert(sizeof(SLineVertex) == 32);

}  // namespace

CUISelectionRectangle::CUISelectionRectangle() { Reset(); }

CUISelectionRectangle::CUISelectionRectangle(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                             CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  Reset();
}

void CUISelectionRectangle::Reset() {
  m_anchor = {0, 0};
  SetRect({0, 0, 0, 0}, 1);
  SetBackgroundColor(0x50000000);
  SetTextAlignHoriz(kAlignLeft, 0);
  SetTextAlignVert(kAlignTop, 0);
  SetVisible(0);
  m_active = 0;
}

void CUISelectionRectangle::Begin(SUIPoint p) {
  m_anchor = p;
  SetRect({p.x, p.y, p.x, p.y}, 1);
  SetVisible(1);
  m_active = 1;
}

void CUISelectionRectangle::DragTo(SUIPoint p) {
  // Sorting the coordinates lets the drag go in any direction: anchor (100, 80) and pointer (40,
  // 120) give {40, 80, 100, 120}.
  const SUIRect r{std::min(p.x, m_anchor.x), std::min(p.y, m_anchor.y), std::max(p.x, m_anchor.x),
                  std::max(p.y, m_anchor.y)};
  CUIDesktop* desktop = CUIDesktop::Instance();
  const SUIRect screen = desktop ? desktop->GetAbsoluteRect() : SUIRect{0, 0, 1024, 768};
  // A box that crosses the edge is dropped whole, not clipped, so the last accepted one stays.
  if (r.left < screen.left || r.top < screen.top || r.right > screen.right || r.bottom > screen.bottom) return;
  SetRect(r, 1);
}

void CUISelectionRectangle::End() {
  m_anchor = {0, 0};
  SetRect({0, 0, 0, 0}, 1);
  SetVisible(0);
  m_active = 0;
}

bool CUISelectionRectangle::IsShowing() const {
  return m_active && GetRect().Width() > 0 && GetRect().Height() > 0;
}

void CUISelectionRectangle::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip,
                                   int32_t drawWhileDragged) {
  if (IsShowing()) CUIWidget::Render(batches, view, clip, drawWhileDragged);
}

void CUISelectionRectangle::Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view,
                                 const SUIRect& clip) {
  const SUIScreenScale& s = UIGetScreenScale();
  const SUIRect& a = GetAbsoluteRect();
  float w = 0, h = 0;
  UIGetViewSize(view, w, h);
  const float l = std::floor(a.left * s.virtualToPixelX), r = std::floor(a.right * s.virtualToPixelX);
  const float t = std::floor(a.top * s.virtualToPixelY), b = std::floor(a.bottom * s.virtualToPixelY);
  auto vertex = [&](float px, float py) {
    // Pixels map to -1..1 with y flipped: at w = 800, px 0 gives -1 and px 800 gives 1, while py 0
    // gives 1, the top.
    return SLineVertex{2 * px / w - 1, 1 - 2 * py / h, 0, kOutlineColor, 0, 0, {0, 0}};
  };
  const SLineVertex lt = vertex(l, t), rt = vertex(r, t), rb = vertex(r, b), lb = vertex(l, b);
  // Each pair of vertices is one edge, so every corner appears twice.
  const SLineVertex lines[8] = {lt, rt, rt, rb, rb, lb, lb, lt};
  SUIRect textureRect, sourceRect;
  CDspMaterial* material = GetTexture(textureRect, sourceRect);
  batches.AddVertices(GetDepth() + 1, material, 0x28001, sizeof(SLineVertex), 8, lines, 1);
  CUIWidget::Draw(batches, screenRect, view, clip);
}
