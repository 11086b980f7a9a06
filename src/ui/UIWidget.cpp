/*
 * Implements the base widget: a tree of rectangles that own their children and draw a background
 * quad and text. Rectangles are relative to the parent in the virtual screen; UpdateAbsoluteRect
 * adds the parent's origin, and drawing converts the result to pixels and then clip space. Update
 * runs from parent to child because a child builds on its parent's rectangle. Changes of text,
 * font, alignment or size pass through LayoutText, which stores where the text starts. Mouse
 * capture, keyboard focus and the desktop's lists are shared, so a widget hidden or deleted must
 * release its hold.
 */
#include "ui/UIWidget.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "base/StringConversion.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIEventManager.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIFX.h"
#include "ui/UIFont.h"
#include "ui/UIFontManager.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"
#include "ui/UIWidgetInputState.h"

namespace {

// Counted up before use, so the first widget gets 1; ResetToolkitState starts it over.
int32_t g_lastId = 0;

// The quad vertex of widgets: position, diffuse colour, texture pair, two spare floats.
struct SQuadVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
  float spare[2];
};
// 12 bytes of position, 4 of colour, 8 of texture pair and 8 spare; the size is handed to the
// batches as the vertex stride.
static_assert(sizeof(SQuadVertex) == 32);
constexpr uint32_t kQuadFormat = 0x28001;
constexpr uint32_t kTriangleList = 3;

CUIDesktop* Desktop() { return CUIDesktop::Instance(); }

}  // namespace

CUIWidget::CUIWidget() : m_id(++g_lastId) {
  InitDefaults();
  UpdateAbsoluteRect();
}

CUIWidget::CUIWidget(CUIWidget* /*parent*/, CXmlHandle& element) : m_id(++g_lastId) {
  InitDefaults();
  try {
    ReadXmlAttributes(element);
  } catch (...) {
    // A constructor that throws runs no destructor: the children, textures
    // and effects read so far go here.
    m_effects.reset();
    RemoveAllChildren(1);
    ReleaseTextures();
    if (CUIDesktop* desktop = Desktop(); desktop && desktop != this) desktop->ForgetWidget(this);
    throw;
  }
  UpdateAbsoluteRect();
}

CUIWidget::CUIWidget(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
    : m_id(++g_lastId) {
  InitDefaults();
  m_name = name;
  // No parent is set yet, so nobody is notified; AddChild below makes the link and hands the
  // widget to the parent to delete.
  SetRect(rect, 1);
  SetText(text);
  m_backgroundColor = 0x00000000;
  if (parent) parent->AddChild(this);
  UpdateAbsoluteRect();
}

void CUIWidget::InitDefaults() {
  SetDefaultFont();
  // State entries win over m_backgroundColor and m_textColor, which serve only states without an
  // entry.
  m_stateBackgroundColors[0] = 0x807E612E;
  m_stateTextColors[0] = 0xFFFFFFFF;
  m_stateTextColors[1] = 0xFFFFFFFF;
}

CUIWidget::~CUIWidget() {
  // Effects end first: their destructors give this widget its colours back.
  m_effects.reset();
  if (m_parent) {
    // Detached without deletion, since the deletion is already under way.
    m_parent->RemoveChild(this, 0);
    m_parent = nullptr;
    UpdateAbsoluteRect();
  }
  RemoveAllChildren(1);
  ReleaseTextures();
  m_font = nullptr;
  delete m_eventManager;
  m_eventManager = nullptr;
  if (GetMouseCapture() == this) ClearMouseCapture();
  m_records[kRecGotFocus] = SBaseDelegateBinding{};
  m_records[kRecLostFocus] = SBaseDelegateBinding{};
  // Only the base hook hears the loss now: the records are gone and the
  // derived parts destroyed.
  if (GetKeyboardFocus() == this) ClearFocus();
  // Every desktop list, the tooltip and the cursor attachments forget it, not
  // only the modal list: a deleted widget must leave no pointer behind.
  if (CUIDesktop* desktop = Desktop(); desktop && desktop != this) desktop->ForgetWidget(this);
}

void CUIWidget::ResetToolkitState() {
  UIResetWidgetInputState();
  g_lastId = 0;
}

void CUIWidget::SetEventManager(CUIEventManagerBase* manager) {
  delete m_eventManager;
  m_eventManager = manager;
}

void CUIWidget::PostEvent(CUIEvent* event) {
  if (m_eventManager) m_eventManager->PostEvent(event);
  else delete event;  // only the desktop queues; never leak the event
}

// ---- Tree ----

void CUIWidget::Update() {
  // The own rectangle comes before the children, which add theirs to it.
  UpdateAbsoluteRect();
  if (m_effects) m_effects->Update();
  if (!IsVisibleInHierarchy()) {
    if (GetMouseCapture() == this) ClearMouseCapture();
    if (CUIDesktop* desktop = Desktop()) desktop->HideTooltipFor(this);
  }
  // Indexed, with the size read afresh each time, because an update may change the list and would
  // leave iterators dangling.
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Update();
}

void CUIWidget::PostUpdate() {
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->PostUpdate();
}

void CUIWidget::AddChild(CUIWidget* child) {
  // FindDescendant walks up from this widget: if it meets child, child is an ancestor and must not
  // become a child too.
  if (!child || child == this || child->FindDescendant(this)) return;  // no cycles
  // One owner: a child taken from another parent leaves its list first.
  if (child->m_parent) child->m_parent->RemoveChild(child, 0);
  m_children.push_back(child);
  child->SetParent(this);
  AddToFocusList(child);
}

// deleteIt applies even to a widget that is not in the list; without it the caller is left with
// the ownership.
void CUIWidget::RemoveChild(CUIWidget* child, int32_t deleteIt) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) {
    // The parent link goes first, so a deletion below does not call back into this method from the
    // destructor.
    child->SetParent(nullptr);
    m_children.erase(it);
  }
  RemoveFromFocusList(child);
  if (deleteIt) delete child;
}

void CUIWidget::RemoveAllChildren(int32_t deleteThem) {
  ClearFocusList();
  std::vector<CUIWidget*> children;
  // Swapped into a local list, so that whatever a child's destructor does, the loop runs over a
  // list nobody else can reach.
  children.swap(m_children);
  for (CUIWidget* child : children) {
    child->SetParent(nullptr);
    if (deleteThem) delete child;
  }
}

bool CUIWidget::AcceptsDrop(CUIWidget* /*dragged*/) { return false; }

namespace {

bool AbsoluteRectContains(const CUIWidget* w, SUIPoint p) {
  const SUIRect& r = w->GetAbsoluteRect();
  // Left and top belong to the rectangle, right and bottom do not: with neighbours 0..100 and
  // 100..200, x = 100 hits only the second.
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

}  // namespace

void CUIWidget::SelectChildrenAt(SUIPoint p, int32_t state) {
  for (CUIWidget* child : m_children) child->SetSelectionState(AbsoluteRectContains(child, p) ? state : kNotSelected);
}

void CUIWidget::ClearChildSelection() {
  for (CUIWidget* child : m_children) child->SetSelectionState(kNotSelected);
}

void CUIWidget::SetChildSelectionState(CUIWidget* child, int32_t state) {
  if (std::find(m_children.begin(), m_children.end(), child) != m_children.end()) child->SetSelectionState(state);
}

CUIWidget* CUIWidget::GetFirstSelectedChild() const {
  for (CUIWidget* child : m_children) {
    if (child->GetSelectionState() != kNotSelected) return child;
  }
  return nullptr;
}

// The first match in list order wins where children overlap, and visibility is not looked at.
CUIWidget* CUIWidget::FindChildAtPoint(SUIPoint p) const {
  for (CUIWidget* child : m_children) {
    if (AbsoluteRectContains(child, p)) return child;
  }
  return nullptr;
}

// Depth first: a match deep inside the first child comes before a later sibling of the same name.
// The widget's own name is not tested.
CUIWidget* CUIWidget::FindChild(const std::string& name) const {
  for (CUIWidget* child : m_children) {
    if (child->m_name == name) return child;
    if (CUIWidget* found = child->FindChild(name)) return found;
  }
  return nullptr;
}

CUIWidget* CUIWidget::FindChildById(int32_t userId) const {
  for (CUIWidget* child : m_children) {
    if (child->m_userId == userId) return child;
  }
  return nullptr;
}

int32_t CUIWidget::IndexOfChild(const CUIWidget* child) const {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  return it == m_children.end() ? -1 : static_cast<int32_t>(it - m_children.begin());
}

int32_t CUIWidget::CountChildren(bool recursive) const {
  int32_t n = static_cast<int32_t>(m_children.size());
  if (recursive) {
    // Two children with three each give 2 + 3 + 3 = 8; the widget itself is not counted.
    for (const CUIWidget* child : m_children) n += child->CountChildren(true);
  }
  return n;
}

const CUIWidget* CUIWidget::FindDescendant(const CUIWidget* widget) const {
  // Climbing from the candidate costs one step per level instead of a search of the tree. A widget
  // counts as its own descendant, which SetVisible relies on; null gives null.
  for (const CUIWidget* w = widget; w; w = w->m_parent) {
    if (w == this) return widget;
  }
  return nullptr;
}

bool CUIWidget::IsVisibleInHierarchy() const {
  for (const CUIWidget* w = this; w; w = w->m_parent) {
    if (!w->m_visible) return false;
  }
  return true;
}

// Sets only this side of the link; AddChild and RemoveChild keep the parent's list in step.
void CUIWidget::SetParent(CUIWidget* parent) {
  m_parent = parent;
  UpdateAbsoluteRect();
}

// ---- Geometry and text ----

void CUIWidget::UpdateAbsoluteRect() {
  if (!m_parent) {
    m_screenRect = m_rect;
    return;
  }
  const SUIRect& p = m_parent->GetAbsoluteRect();
  // A child at 10, 20 in a parent at 100, 50 lands at 110, 70 and keeps its size.
  m_screenRect = SUIRect::FromSize(p.left + m_rect.left, p.top + m_rect.top, m_rect.Width(), m_rect.Height());
}

void CUIWidget::SetRect(const SUIRect& rect, int32_t notifyParent) {
  if (rect == m_rect) return;
  m_rect = rect;
  LayoutText();
  // A dragged widget moves without making its parent lay out again. The parent is told first, so
  // the update below sees what it changed.
  if (!m_dragging && m_parent && notifyParent) m_parent->OnChildLayoutChanged(this);
  UpdateAbsoluteRect();
}

bool CUIWidget::IsPointInside(SUIPoint p) const {
  const SUIRect& r = GetAbsoluteRect();
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

void CUIWidget::SetDefaultFont() {
  // Straight from the font manager, so that widgets made before the desktop get it too.
  const CUIFontManager* fonts = CUIFontManager::Instance();
  m_font = fonts ? fonts->GetDefaultFont() : nullptr;
  LayoutText();
}

void CUIWidget::SetFont(CUIFont* font) {
  m_font = font;
  LayoutText();
}

// Steps of two leave room for the text: a background at depth 4, its text at 5, the children at 6.
int32_t CUIWidget::GetDepth() const { return m_parent ? m_parent->GetDepth() + 2 : 0; }

void CUIWidget::SetSelectionState(int32_t state) {
  if (state == m_selectionState) return;
  m_selectionState = state;
  // Fired after the state is stored, so a listener that asks the widget sees the new one.
  SUIRecord<kRecSelectionState>::Fire(m_records[kRecSelectionState], this, state);
}

void CUIWidget::SetTextA(const std::string& text) { SetText(AnsiToWide(text)); }

void CUIWidget::SetText(const std::u16string& text) {
  if (text == m_text) return;
  m_text = text;
  LayoutText();
}

void CUIWidget::SetTextAlignHoriz(int32_t align, float userX) {
  m_alignHoriz = align;
  m_userX = userX;
  LayoutText();
}

void CUIWidget::SetTextAlignVert(int32_t align, float userY) {
  m_alignVert = align;
  m_userY = userY;
  LayoutText();
}

void CUIWidget::SetTextRightInset(float inset) {
  m_textRightInset = inset;
  LayoutText();
}

float CUIWidget::GetTextHeightScaled() const {
  return m_font ? m_font->GetTextHeight(m_text) * UIGetScreenScale().pixelToVirtualY : 0.0f;
}

void CUIWidget::LayoutText() {
  if (!m_font) return;
  const SUIScreenScale& scale = UIGetScreenScale();
  m_textWidth = m_font->GetTextWidth(m_text) * scale.pixelToVirtualX;
  // With a width of 200, an inset of 20 and a text of 100, w is 180: right aligned text starts at
  // 80, centred at 40. Text of either kind that is wider than w starts at 0, so its beginning
  // stays in the widget.
  const float w = std::max(0.0f, m_rect.Width() - m_textRightInset);
  switch (m_alignHoriz) {
    case kAlignLeft: m_textX = 0; break;
    case kAlignUser: m_textX = m_userX; break;
    case kAlignRight: m_textX = m_textWidth <= w ? w - m_textWidth : 0; break;
    default: m_textX = m_textWidth <= w ? w * 0.5f - m_textWidth * 0.5f : 0; break;
  }
  m_textHeight = m_font->GetTextHeight(m_text) * scale.pixelToVirtualY;
  const float h = m_rect.Height();
  const float s = scale.pixelToVirtualY;
  const float lh = m_font->GetLineHeight();
  // The height of the lines after the first, because m_textY is the lower edge of the first line.
  // Two lines of 20, 40 in all, in a height of 100 at scale 1 give 20 for top, 50 for centre and
  // 80 for bottom.
  const float below = static_cast<float>(m_font->GetLineCount(m_text) - 1) * lh * s;
  switch (m_alignVert) {
    case kAlignTop: m_textY = m_textHeight - below; break;
    case kAlignUser: m_textY = (m_textHeight + m_userY) - below; break;
    case kAlignBottom: m_textY = m_textHeight <= h ? (h - m_textHeight) + s * lh : m_textHeight; break;
    default: m_textY = m_textHeight <= h ? (h - m_textHeight) * 0.5f + m_textHeight - below : m_textHeight; break;
  }
}

uint32_t CUIWidget::GetStateBackgroundColor() const {
  auto it = m_stateBackgroundColors.find(m_selectionState);
  return it != m_stateBackgroundColors.end() ? it->second : m_backgroundColor;
}

uint32_t CUIWidget::GetStateFontColor() const {
  auto it = m_stateTextColors.find(m_selectionState);
  return it != m_stateTextColors.end() ? it->second : m_textColor;
}

void CUIWidget::SetTooltipText(const std::u16string& text) {
  if (text == m_tooltipText) return;
  m_tooltipText = text;
  CUIDesktop* desktop = Desktop();
  if (desktop && desktop->IsTooltipFor(this)) desktop->ShowTooltip(this, 0.0f);
}

// ---- Visibility ----

void CUIWidget::SetVisible(int32_t visible) {
  if (visible == m_visible) return;
  m_visible = visible;
  if (!visible) {
    if (CUIDesktop* desktop = Desktop()) desktop->HideTooltipFor(this);
    // The holder may be a child or this widget itself; neither may keep input once hidden.
    if (GetKeyboardFocus() && FindDescendant(GetKeyboardFocus())) ClearFocus();
    if (GetMouseCapture() && FindDescendant(GetMouseCapture())) ClearMouseCapture();
  }
  OnVisibleChanged(visible);
  if (m_parent) {
    if (visible) m_parent->AddToFocusList(this);
    else m_parent->RemoveFromFocusList(this);
  }
}

void CUIWidget::SetEnabled(int32_t enabled) {
  if (enabled == m_enabled) return;
  // Listeners get the new value as argument while the widget still holds the old one.
  SUIRecord<kRecEnabledChanged>::Fire(m_records[kRecEnabledChanged], enabled);
  m_enabled = enabled;
  if (!enabled && GetMouseCapture() == this) ClearMouseCapture();
  if (m_parent) {
    if (enabled) m_parent->AddToFocusList(this);
    else m_parent->RemoveFromFocusList(this);
  }
}

// ---- Drawing ----

void CUIWidget::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) {
  if (!m_visible || (m_dragging && !drawWhileDragged)) return;
  if (m_drawSelf) Draw(batches, GetAbsoluteRect(), view, clip);
  RenderChildren(batches, view, clip, drawWhileDragged);
}

void CUIWidget::RenderChildren(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip,
                               int32_t /*drawWhileDragged*/) {
  // A dragged child is drawn only by the desktop's last pass.
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Render(batches, view, clip, 0);
}

// Cuts the quad and its texture coordinates together, and returns false when nothing is left to
// draw. A quad that merely touches the clip's edge still passes.
bool CUIWidget::ClipRect(SUIRect& q, SUIRect& t, const SUIRect& clip) {
  if (q.left >= clip.left && q.right <= clip.right && q.top >= clip.top && q.bottom <= clip.bottom) return true;
  if (q.right < clip.left || q.left > clip.right || q.bottom < clip.top || q.top > clip.bottom) return false;
  // t: left = u left, top = v bottom, right = u right, bottom = v top. Each cut
  // takes its fraction of the extent that the earlier cuts left.
  if (q.left < clip.left) {
    // Quad 0..100 with u 0..1 cut to 25..75: the left cut takes 25/100 and gives u 0.25; the right
    // cut then takes 25/75 of the remaining 0.75 and gives 0.75. The width is above zero here,
    // because the quad reaches past the edge being cut.
    t.left += (clip.left - q.left) / q.Width() * (t.right - t.left);
    q.left = clip.left;
  }
  if (q.top < clip.top) {
    t.bottom += (clip.top - q.top) / q.Height() * (t.top - t.bottom);
    q.top = clip.top;
  }
  if (q.right > clip.right) {
    t.right -= (q.right - clip.right) / q.Width() * (t.right - t.left);
    q.right = clip.right;
  }
  if (q.bottom > clip.bottom) {
    t.top -= (q.bottom - clip.bottom) / q.Height() * (t.top - t.bottom);
    q.bottom = clip.bottom;
  }
  return true;
}

CDspMaterial* CUIWidget::GetTexture(SUIRect& textureRect, SUIRect& sourceRect) {
  // The image of state 0 serves for the others too; only the colours follow the selection state.
  if (auto it = m_stateTextures.find(0); it != m_stateTextures.end()) {
    textureRect = it->second.textureRect;
    sourceRect = it->second.sourceRect;
    return it->second.material;
  }
  textureRect = {0, 0, 1, 1};
  // The empty source rectangle tells DrawBackground that there is no image.
  sourceRect = {0, 0, 0, 0};
  IUIDrawSurface* surface = UIGetDrawSurface();
  return surface ? surface->GetUntexturedMaterial() : nullptr;
}

void CUIWidget::GetDrawOffsets(SUIPoint& topLeft, SUIPoint& bottomRight) {
  topLeft = {0, 0};
  bottomRight = {0, 0};
}

void CUIWidget::Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) {
  // Wholly outside: neither the quad nor the text, although the text alone might show.
  if (!DrawBackground(batches, screenRect, view, clip)) return;
  if (m_text.empty() || !m_font) return;
  const SUIScreenScale& s = UIGetScreenScale();
  // Placed from the widget's own unclipped rectangle, clipped by the font.
  const SUIRect& a = GetAbsoluteRect();
  // Only a widget with a part at its right edge cuts its text there; other
  // text may run past its widget up to the clip, as it always has.
  const float right = m_textRightInset > 0 ? std::min(clip.right, a.right - m_textRightInset) : clip.right;
  const SUIRect pixelClip{clip.left * s.virtualToPixelX, clip.top * s.virtualToPixelY, right * s.virtualToPixelX,
                          clip.bottom * s.virtualToPixelY};
  m_font->DrawText(batches, view, GetDepth() + 1, m_text, m_outlineColor, GetStateFontColor(),
                   (a.left + m_textX) * s.virtualToPixelX, (a.top + m_textY) * s.virtualToPixelY, &pixelClip);
}

bool CUIWidget::DrawBackground(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view,
                               const SUIRect& clip) {
  SUIRect t, source;
  CDspMaterial* material = GetTexture(t, source);
  SUIRect q = screenRect;
  if (!ClipRect(q, t, clip)) return false;
  const SUIScreenScale& s = UIGetScreenScale();
  const uint32_t color = GetStateBackgroundColor();
  // A fully transparent quad without an image shows nothing: it costs no vertices.
  const bool textured = source.Width() > 0 && source.Height() > 0;
  if (material && (textured || (color >> 24) != 0)) {
    SUIPoint o1, o2;
    GetDrawOffsets(o1, o2);
    // Rounded down to whole pixels, so widgets sharing an edge meet without a gap: edge 101 at
    // factor 1.25 is 126.25, and both use 126.
    const float x0 = std::floor((q.left + o1.x) * s.virtualToPixelX);
    const float y0 = std::floor((q.top + o1.y) * s.virtualToPixelY);
    const float x1 = std::floor((q.right + o2.x) * s.virtualToPixelX);
    const float y1 = std::floor((q.bottom + o2.y) * s.virtualToPixelY);
    float vw = 0, vh = 0;
    UIGetViewSize(view, vw, vh);
    float uLeft = t.left, uRight = t.right, vBottom = t.top, vTop = t.bottom;
    if (textured) UIAlignHalfTexel(source.Width(), source.Height(), x0, y0, x1, y1, uLeft, uRight, vBottom, vTop);
    // Pixels to clip space: in a view 1280 wide, 0, 640 and 1280 become -1, 0 and 1. The vertical
    // axis is flipped, so the top row is 1.
    const float X0 = 2 * x0 / vw - 1, X1 = 2 * x1 / vw - 1;
    const float Y0 = 1 - 2 * y0 / vh, Y1 = 1 - 2 * y1 / vh;
    const SQuadVertex lt{X0, Y0, 0, color, uLeft, vTop, {}}, lb{X0, Y1, 0, color, uLeft, vBottom, {}};
    const SQuadVertex rb{X1, Y1, 0, color, uRight, vBottom, {}}, rt{X1, Y0, 0, color, uRight, vTop, {}};
    // Two triangles with the same winding that share the diagonal from left top to right bottom.
    const SQuadVertex quad[6] = {lt, lb, rb, rt, lt, rb};
    batches.AddVertices(GetDepth(), material, kQuadFormat, sizeof(SQuadVertex), 6, quad, kTriangleList);
  }
  // Also true when the quad was skipped, so that a transparent widget still draws its text.
  return true;
}

// ---- Effects ----

CUIFXManager& CUIWidget::GetEffects() {
  if (!m_effects) m_effects = std::make_unique<CUIFXManager>();
  return *m_effects;
}

int32_t CUIWidget::AddEffect(CUIFXBase* effect, float start, float end, int32_t keep) {
  CUIWidget* owner = GetEffectOwner();
  // Target and manager belong to the same owner, which need not be this widget; RemoveEffect and
  // ClearEffects take the same route, so an id fits the manager that gave it.
  effect->SetTarget(owner);
  return owner->GetEffects().Add(effect, start, end, keep);
}

void CUIWidget::RemoveEffect(int32_t id) { GetEffectOwner()->GetEffects().Remove(id); }

void CUIWidget::ClearEffects() { GetEffectOwner()->GetEffects().Clear(); }

// ---- Textures ----

const SUIStateTexture* CUIWidget::GetStateTexture(int32_t state) const {
  auto it = m_stateTextures.find(state);
  return it == m_stateTextures.end() ? nullptr : &it->second;
}

void CUIWidget::SetTexture(const std::string& imageName, int32_t state) {
  if (imageName.empty()) return;
  if (auto it = m_stateTextures.find(state); it != m_stateTextures.end()) {
    // The same image again returns early: the cache's count is not raised twice, and a rectangle
    // set by SetTextureRect stays.
    if (it->second.imageName == imageName) return;
    RemoveTexture(state);
  }
  SUIStateTexture record;
  record.imageName = imageName;
  // Marks the record as given back by image name; without the mark its material is destroyed
  // directly.
  record.cacheOwned = 1;
  SUIRect imageRect;
  // Without an image the record stays, with no material: the state draws nothing.
  CUIImageManager::Instance()->GetImage(imageName, &record.material, record.textureRect, record.sourceRect,
                                        imageRect);
  m_stateTextures[state] = record;
}

void CUIWidget::SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state) {
  RemoveTexture(state);
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display) return;
  SUIStateTexture record;
  // The widget owns this material but not the texture under it, which RemoveTexture leaves alone.
  record.material = display->CreateImageMaterial(texture);
  const SUITextureInfo info = display->GetTextureInfo(texture);
  record.sourceRect = {0, 0, static_cast<float>(info.width), static_cast<float>(info.height)};
  record.textureRect = textureRect;
  m_stateTextures[state] = record;
}

void CUIWidget::SetTextureRect(int32_t state, const SUIRect& textureRect) {
  const auto it = m_stateTextures.find(state);
  if (it != m_stateTextures.end()) it->second.textureRect = textureRect;
}

void CUIWidget::RemoveTexture(int32_t state) {
  auto it = m_stateTextures.find(state);
  if (it == m_stateTextures.end()) return;
  if (!it->second.imageName.empty()) {
    if (CUIImageManager::HasInstance()) CUIImageManager::Instance()->ReleaseImage(it->second.imageName);
  } else if (it->second.material) {
    if (IUIDisplayServices* display = UIGetDisplayServices()) display->DestroyMaterial(it->second.material);
  }
  m_stateTextures.erase(it);
}

void CUIWidget::ReleaseTextures() {
  IUIDisplayServices* display = UIGetDisplayServices();
  const bool cache = CUIImageManager::HasInstance();
  for (auto& [state, record] : m_stateTextures) {
    // Cached images are released too: a count never given back would keep
    // the image packed for the rest of the run.
    if (record.cacheOwned && cache) CUIImageManager::Instance()->ReleaseImage(record.imageName);
    else if (!record.cacheOwned && record.material && display) display->DestroyMaterial(record.material);
  }
  // With the table emptied, a second call finds nothing to release twice.
  m_stateTextures.clear();
}
