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

namespace {

CUIWidget* g_capture = nullptr;
CUIWidget* g_focus = nullptr;
int32_t g_lastId = 0;

// Copies of child lists for the mouse walk, one per nesting level, reused
// from frame to frame (a deque: deeper levels never move the outer ones).
std::deque<std::vector<CUIWidget*>> g_walkScratch;
size_t g_walkDepth = 0;

struct SScratch {
  SScratch() {
    if (g_walkScratch.size() <= g_walkDepth) g_walkScratch.emplace_back();
    list = &g_walkScratch[g_walkDepth++];
  }
  ~SScratch() { --g_walkDepth; }
  std::vector<CUIWidget*>* list;
};

// A stable sort that allocates nothing (lists are short).
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    T item = v[i];
    size_t j = i;
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}

// The quad vertex of widgets: position, diffuse colour, texture pair, two spare floats.
struct SQuadVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
  float spare[2];
};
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
  SetRect(rect, 1);
  SetText(text);
  m_backgroundColor = 0x00000000;
  if (parent) parent->AddChild(this);
  UpdateAbsoluteRect();
}

void CUIWidget::InitDefaults() {
  SetDefaultFont();
  m_stateBackgroundColors[0] = 0x807E612E;
  m_stateTextColors[0] = 0xFFFFFFFF;
  m_stateTextColors[1] = 0xFFFFFFFF;
}

CUIWidget::~CUIWidget() {
  // Effects end first: their destructors give this widget its colours back.
  m_effects.reset();
  if (m_parent) {
    m_parent->RemoveChild(this, 0);
    m_parent = nullptr;
    UpdateAbsoluteRect();
  }
  RemoveAllChildren(1);
  ReleaseTextures();
  m_font = nullptr;
  delete m_eventManager;
  m_eventManager = nullptr;
  if (g_capture == this) g_capture = nullptr;
  m_records[kRecGotFocus] = SBaseDelegateBinding{};
  m_records[kRecLostFocus] = SBaseDelegateBinding{};
  if (g_focus == this) {
    CUIWidget::OnLostFocus(this, nullptr);
    g_focus = nullptr;
  }
  // Every desktop list, the tooltip and the cursor attachments forget it, not
  // only the modal list: a deleted widget must leave no pointer behind.
  if (CUIDesktop* desktop = Desktop(); desktop && desktop != this) desktop->ForgetWidget(this);
}

void CUIWidget::ResetToolkitState() {
  g_capture = nullptr;
  g_focus = nullptr;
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
  UpdateAbsoluteRect();
  if (m_effects) m_effects->Update();
  if (!IsVisibleInHierarchy()) {
    if (g_capture == this) g_capture = nullptr;
    if (CUIDesktop* desktop = Desktop()) desktop->HideTooltipFor(this);
  }
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Update();
}

void CUIWidget::PostUpdate() {
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->PostUpdate();
}

void CUIWidget::AddChild(CUIWidget* child) {
  if (!child || child == this || child->FindDescendant(this)) return;  // no cycles
  // One owner: a child taken from another parent leaves its list first.
  if (child->m_parent) child->m_parent->RemoveChild(child, 0);
  m_children.push_back(child);
  child->SetParent(this);
  AddToFocusList(child);
}

void CUIWidget::RemoveChild(CUIWidget* child, int32_t deleteIt) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) {
    child->SetParent(nullptr);
    m_children.erase(it);
  }
  RemoveFromFocusList(child);
  if (deleteIt) delete child;
}

void CUIWidget::RemoveAllChildren(int32_t deleteThem) {
  ClearFocusList();
  std::vector<CUIWidget*> children;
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

CUIWidget* CUIWidget::FindChildAtPoint(SUIPoint p) const {
  for (CUIWidget* child : m_children) {
    if (AbsoluteRectContains(child, p)) return child;
  }
  return nullptr;
}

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
    for (const CUIWidget* child : m_children) n += child->CountChildren(true);
  }
  return n;
}

const CUIWidget* CUIWidget::FindDescendant(const CUIWidget* widget) const {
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
  m_screenRect = SUIRect::FromSize(p.left + m_rect.left, p.top + m_rect.top, m_rect.Width(), m_rect.Height());
}

void CUIWidget::SetRect(const SUIRect& rect, int32_t notifyParent) {
  if (rect == m_rect) return;
  m_rect = rect;
  LayoutText();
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

int32_t CUIWidget::GetDepth() const { return m_parent ? m_parent->GetDepth() + 2 : 0; }

void CUIWidget::SetSelectionState(int32_t state) {
  if (state == m_selectionState) return;
  m_selectionState = state;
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

float CUIWidget::GetTextHeightScaled() const {
  return m_font ? m_font->GetTextHeight(m_text) * UIGetScreenScale().pixelToVirtualY : 0.0f;
}

void CUIWidget::LayoutText() {
  if (!m_font) return;
  const SUIScreenScale& scale = UIGetScreenScale();
  m_textWidth = m_font->GetTextWidth(m_text) * scale.pixelToVirtualX;
  const float w = m_rect.Width();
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
    if (g_focus && FindDescendant(g_focus)) ClearFocus();
    if (g_capture && FindDescendant(g_capture)) g_capture = nullptr;
  }
  OnVisibleChanged(visible);
  if (m_parent) {
    if (visible) m_parent->AddToFocusList(this);
    else m_parent->RemoveFromFocusList(this);
  }
}

void CUIWidget::SetEnabled(int32_t enabled) {
  if (enabled == m_enabled) return;
  SUIRecord<kRecEnabledChanged>::Fire(m_records[kRecEnabledChanged], enabled);
  m_enabled = enabled;
  if (!enabled && g_capture == this) g_capture = nullptr;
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

bool CUIWidget::ClipRect(SUIRect& q, SUIRect& t, const SUIRect& clip) {
  if (q.left >= clip.left && q.right <= clip.right && q.top >= clip.top && q.bottom <= clip.bottom) return true;
  if (q.right < clip.left || q.left > clip.right || q.bottom < clip.top || q.top > clip.bottom) return false;
  // t: left = u left, top = v bottom, right = u right, bottom = v top. Each cut
  // takes its fraction of the extent that the earlier cuts left.
  if (q.left < clip.left) {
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
  if (auto it = m_stateTextures.find(0); it != m_stateTextures.end()) {
    textureRect = it->second.textureRect;
    sourceRect = it->second.sourceRect;
    return it->second.material;
  }
  textureRect = {0, 0, 1, 1};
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
  const SUIRect pixelClip{clip.left * s.virtualToPixelX, clip.top * s.virtualToPixelY,
                          clip.right * s.virtualToPixelX, clip.bottom * s.virtualToPixelY};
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
    const float x0 = std::floor((q.left + o1.x) * s.virtualToPixelX);
    const float y0 = std::floor((q.top + o1.y) * s.virtualToPixelY);
    const float x1 = std::floor((q.right + o2.x) * s.virtualToPixelX);
    const float y1 = std::floor((q.bottom + o2.y) * s.virtualToPixelY);
    float vw = 0, vh = 0;
    UIGetViewSize(view, vw, vh);
    float uLeft = t.left, uRight = t.right, vBottom = t.top, vTop = t.bottom;
    if (textured) UIAlignHalfTexel(source.Width(), source.Height(), x0, y0, x1, y1, uLeft, uRight, vBottom, vTop);
    const float X0 = 2 * x0 / vw - 1, X1 = 2 * x1 / vw - 1;
    const float Y0 = 1 - 2 * y0 / vh, Y1 = 1 - 2 * y1 / vh;
    const SQuadVertex lt{X0, Y0, 0, color, uLeft, vTop, {}}, lb{X0, Y1, 0, color, uLeft, vBottom, {}};
    const SQuadVertex rb{X1, Y1, 0, color, uRight, vBottom, {}}, rt{X1, Y0, 0, color, uRight, vTop, {}};
    const SQuadVertex quad[6] = {lt, lb, rb, rt, lt, rb};
    batches.AddVertices(GetDepth(), material, kQuadFormat, sizeof(SQuadVertex), 6, quad, kTriangleList);
  }
  return true;
}

// ---- Effects ----

CUIFXManager& CUIWidget::GetEffects() {
  if (!m_effects) m_effects = std::make_unique<CUIFXManager>();
  return *m_effects;
}

int32_t CUIWidget::AddEffect(CUIFXBase* effect, float start, float end, int32_t keep) {
  CUIWidget* owner = GetEffectOwner();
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
    if (it->second.imageName == imageName) return;
    RemoveTexture(state);
  }
  SUIStateTexture record;
  record.imageName = imageName;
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
  m_stateTextures.clear();
}

// ---- Event hooks ----

#define MB2_UI_MOUSE_HOOK(Name, Record, Result)             \
  int32_t CUIWidget::Name(const CUIMouseEvent* e) {         \
    SUIRecord<Record>::Fire(m_records[Record], this, e);    \
    return Result;                                          \
  }
MB2_UI_MOUSE_HOOK(OnMouseEnter, kRecMouseEnter, 1)
MB2_UI_MOUSE_HOOK(OnMouseLeave, kRecMouseLeave, 1)
MB2_UI_MOUSE_HOOK(OnMouseMove, kRecMouseMove, 0)
MB2_UI_MOUSE_HOOK(OnDoubleClick, kRecDoubleClick, 1)
MB2_UI_MOUSE_HOOK(OnMouseDown, kRecMouseDown, 1)
MB2_UI_MOUSE_HOOK(OnMouseUp, kRecMouseUp, 1)
MB2_UI_MOUSE_HOOK(OnClick, kRecClick, 1)
MB2_UI_MOUSE_HOOK(OnMouseWheel, kRecMouseWheel, 1)
MB2_UI_MOUSE_HOOK(OnDragStart, kRecDragStart, 1)
MB2_UI_MOUSE_HOOK(OnDrag, kRecDrag, 1)
#undef MB2_UI_MOUSE_HOOK

#define MB2_UI_DRAG_HOOK(Name, Record)                                   \
  int32_t CUIWidget::Name(CUIWidget* dragged, const CUIMouseEvent* e) {  \
    SUIRecord<Record>::Fire(m_records[Record], dragged, e);              \
    return 1;                                                            \
  }
MB2_UI_DRAG_HOOK(OnDragOver, kRecDragOver)
MB2_UI_DRAG_HOOK(OnDrop, kRecDrop)
MB2_UI_DRAG_HOOK(OnDragEnter, kRecDragEnter)
MB2_UI_DRAG_HOOK(OnDragLeave, kRecDragLeave)
#undef MB2_UI_DRAG_HOOK

#define MB2_UI_KEY_HOOK(Name, Event, Record)              \
  int32_t CUIWidget::Name(const Event* e) {               \
    SUIRecord<Record>::Fire(m_records[Record], this, e);  \
    return 0;                                             \
  }
MB2_UI_KEY_HOOK(OnKeyUp, CUIKeyboardEvent, kRecKeyUp)
MB2_UI_KEY_HOOK(OnKeyDown, CUIKeyboardEvent, kRecKeyDown)
MB2_UI_KEY_HOOK(OnKeyRepeat, CUIKeyboardEvent, kRecKeyRepeat)
MB2_UI_KEY_HOOK(OnChar, CUI_WM_CHAR_Event, kRecChar)
MB2_UI_KEY_HOOK(OnWmKeyDown, CUI_WM_KEYDOWN_Event, kRecWmKeyDown)
MB2_UI_KEY_HOOK(OnClose, CUICloseEvent, kRecClose)
#undef MB2_UI_KEY_HOOK

int32_t CUIWidget::OnDragEnd(const CUIMouseEvent* e, uint8_t dropped) {
  SUIRecord<kRecDragEnd>::Fire(m_records[kRecDragEnd], this, e, dropped);
  return 1;
}

int32_t CUIWidget::OnTimer(int32_t timerId) {
  SUIRecord<kRecTimer>::Fire(m_records[kRecTimer], timerId);
  return 0;
}

int32_t CUIWidget::OnGotFocus(CUIWidget* widget, CUIWidget* previous) {
  SUIRecord<kRecGotFocus>::Fire(m_records[kRecGotFocus], widget, previous);
  return 1;
}

int32_t CUIWidget::OnLostFocus(CUIWidget* widget, CUIWidget* next) {
  SUIRecord<kRecLostFocus>::Fire(m_records[kRecLostFocus], widget, next);
  return 1;
}

void CUIWidget::OnVisibleChanged(int32_t visible) {
  SUIRecord<kRecVisibleChanged>::Fire(m_records[kRecVisibleChanged], visible);
}

// ---- Event dispatch ----

int32_t CUIWidget::HandleEvent(CUIEvent* event) {
  const int32_t kind = event->GetKind();
  if (kind == kUIEventClose) return OnCloseEvent(static_cast<CUICloseEvent*>(event));
  if (kind >= kUIEventDoubleLeft && kind <= kUIEventMouseWheel) return OnMouseEvent(static_cast<CUIMouseEvent*>(event));
  if (kind >= kUIEventKeyDown && kind <= kUIEventKeyRepeat) {
    return OnKeyboardEvent(static_cast<CUIKeyboardEvent*>(event));
  }
  if (kind == kUIEventTimer) return OnTimerEvent(static_cast<CUITimerEvent*>(event));
  if (kind == kUIEventChar) return HandleCharEvent(static_cast<CUI_WM_CHAR_Event*>(event));
  if (kind == kUIEventWmKeyDown) return HandleWmKeyDownEvent(static_cast<CUI_WM_KEYDOWN_Event*>(event));
  if (kind == kUIEventBroadcast && event->IsBroadcast()) OnBroadcastEvent(static_cast<CUIBroadcastEvent*>(event));
  return 0;
}

// ---- Mouse ----

CUIWidget* CUIWidget::GetMouseCapture() { return g_capture; }
void CUIWidget::SetMouseCapture(CUIWidget* widget) { g_capture = widget; }
void CUIWidget::ClearMouseCapture() { g_capture = nullptr; }

bool CUIWidget::IsHitCandidate(SUIPoint p) const {
  return IsPointInside(p) && !IsPointInInactiveArea(p, true) && m_visible &&
         (!m_parent || m_parent->IsVisibleInHierarchy());
}

int32_t CUIWidget::OnMouseEvent(CUIMouseEvent* e) {
  if (!IsVisibleInHierarchy()) return 0;
  const SUIPoint p = e->GetPosition();
  const bool inside = IsPointInside(p);
  if (CUIWidget* capture = g_capture; capture && capture != this && m_enabled) {
    if (capture->m_dragging && e->GetKind() == kUIEventMouseMove) {
      DragOver(capture, e);
      return capture->OnMouseEvent(e);
    }
    if (capture->m_dragging && e->GetKind() == kUIEventLeftUp) {
      Drop(capture, e);
      // No target took it: back where it was. Done once here, where the drop
      // started, so that a refusing inner widget cannot undo an accepting
      // outer one.
      if (capture->m_dragging) {
        capture->m_dragging = 0;
        capture->SetRect(capture->m_savedRect, 1);
        capture->OnDragEnd(e, 0);
      }
      return g_capture ? g_capture->OnMouseEvent(e) : 0;
    }
    return capture->OnMouseEvent(e);
  }
  if (!inside && !m_modal && g_capture != this) {
    MouseLeaveTree(e);
    return 0;
  }
  if (!g_capture && m_enabled) {
    if (const int32_t r = DispatchMouseToChildren(e)) return r;
  }
  if (IsPointInInactiveArea(p, false)) return 0;
  SetMouseOver(inside ? 1 : 0, e);
  if (!m_enabled) return 0;
  const int32_t kind = e->GetKind();
  if (kind >= kUIEventDoubleLeft && kind <= kUIEventDoubleMiddle) OnDoubleClick(e);
  else if (kind >= kUIEventLeftDown && kind <= kUIEventMiddleDown) HandleMouseDown(e);
  else if (kind >= kUIEventLeftUp && kind <= kUIEventMiddleUp) HandleMouseUp(e);
  else if (kind == kUIEventMouseMove) HandleMouseMove(e);
  else if (kind == kUIEventMouseWheel) OnMouseWheel(e);
  return 1;
}

int32_t CUIWidget::DispatchMouseToChildren(CUIMouseEvent* e) {
  SScratch scratch;
  std::vector<CUIWidget*>& walk = *scratch.list;
  walk.assign(m_children.begin(), m_children.end());
  InsertionSort(walk, [](CUIWidget* a, CUIWidget* b) { return a->GetDepth() < b->GetDepth(); });
  const SUIPoint p = e->GetPosition();
  // Topmost first; the candidates are kept at the front, in walking order.
  std::reverse(walk.begin(), walk.end());
  size_t candidates = 0;
  for (size_t i = 0; i < walk.size(); ++i) {
    CUIWidget* child = walk[i];
    if (child->IsHitCandidate(p)) walk[candidates++] = child;
    else child->MouseLeaveTree(e);
  }
  int32_t r = 0;
  for (size_t i = 0; i < candidates; ++i) {
    if (r) walk[i]->MouseLeaveTree(e);
    else r = walk[i]->OnMouseEvent(e);
  }
  return r;
}

void CUIWidget::SetMouseOver(int32_t flag, const CUIMouseEvent* e) {
  if (flag == m_mouseOver) return;
  m_mouseOver = flag;
  if (!flag) {
    if (CUIDesktop* desktop = Desktop()) desktop->HideTooltipFor(this);
    if (m_enabled) OnMouseLeave(e);
  } else {
    if (CUIDesktop* desktop = Desktop()) desktop->ShowTooltip(this, m_tooltipDelay);
    if (m_enabled) OnMouseEnter(e);
  }
}

void CUIWidget::MouseLeaveTree(const CUIMouseEvent* e) {
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->MouseLeaveTree(e);
  if (!m_mouseOver) return;
  m_mouseOver = 0;
  if (CUIDesktop* desktop = Desktop()) desktop->HideTooltipFor(this);
  if (m_enabled) OnMouseLeave(e);
}

int32_t CUIWidget::HandleMouseDown(CUIMouseEvent* e) {
  g_capture = this;
  if (e->GetKind() == kUIEventLeftDown) {
    if (m_parent) m_parent->SetFocus(this);
    if (m_draggable && m_mouseOver) {
      BeginDrag(e->GetPosition());
      OnDragStart(e);
      g_capture = this;
    }
  }
  return OnMouseDown(e);
}

void CUIWidget::BeginDrag(SUIPoint p) {
  m_dragging = 1;
  m_savedRect = m_rect;
  SetRect(SUIRect::FromSize(p.x, p.y, m_rect.Width(), m_rect.Height()), 1);
}

void CUIWidget::CancelDrag(bool restore) {
  m_dragging = 0;
  if (restore) SetRect(m_savedRect, 1);
}

int32_t CUIWidget::HandleMouseMove(CUIMouseEvent* e) {
  if (m_dragging) {
    SetRect(SUIRect::FromSize(e->GetX(), e->GetY(), m_rect.Width(), m_rect.Height()), 1);
    OnDrag(e);
  }
  return OnMouseMove(e);
}

int32_t CUIWidget::HandleMouseUp(CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  if (IsPointInside(p) && !IsPointInInactiveArea(p, true) && g_capture == this) OnClick(e);
  g_capture = nullptr;
  if (m_dragging) {
    m_dragging = 0;
    if (e->GetKind() != kUIEventLeftUp) SetRect(m_savedRect, 1);
    OnDragEnd(e, 0);
  }
  return OnMouseUp(e);
}

void CUIWidget::SetDragOver(int32_t flag, CUIWidget* dragged, const CUIMouseEvent* e) {
  if (flag == m_dragOver) return;
  m_dragOver = flag;
  if (flag) OnDragEnter(dragged, e);
  else OnDragLeave(dragged, e);
}

int32_t CUIWidget::DragOver(CUIWidget* dragged, CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  if (IsPointInside(p) && !IsPointInInactiveArea(p, true) && IsVisibleInHierarchy() && m_enabled) {
    if (m_dragOver != 1) {
      OnDragEnter(dragged, e);
      m_dragOver = 1;
    }
    if (const int32_t r = DragOverChildren(dragged, e)) return r;
    OnDragOver(dragged, e);
    return 1;
  }
  DragLeaveTree(dragged, e);
  return 0;
}

int32_t CUIWidget::DragOverChildren(CUIWidget* dragged, CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  CUIWidget* target = nullptr;
  for (size_t i = m_children.size(); i-- > 0;) {
    CUIWidget* child = m_children[i];
    // The dragged widget sits under the pointer itself: it is never its own target.
    if (!target && child != dragged && child->IsHitCandidate(p)) target = child;
    else child->DragLeaveTree(dragged, e);
  }
  return target ? target->DragOver(dragged, e) : 0;
}

void CUIWidget::DragLeaveTree(CUIWidget* dragged, const CUIMouseEvent* e) {
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->DragLeaveTree(dragged, e);
  if (m_dragOver) {
    OnDragLeave(dragged, e);
    m_dragOver = 0;
  }
}

int32_t CUIWidget::Drop(CUIWidget* dragged, CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  if (!(IsPointInside(p) && !IsPointInInactiveArea(p, true) && IsVisibleInHierarchy() && m_enabled)) {
    DragLeaveTree(dragged, e);
    return 0;
  }
  if (m_dragOver != 1) {
    OnDragEnter(dragged, e);
    m_dragOver = 1;
  }
  int32_t r = 0;
  for (size_t i = m_children.size(); i-- > 0 && !r;) {
    if (i < m_children.size() && m_children[i] != dragged) r = m_children[i]->Drop(dragged, e);
  }
  if (r || !AcceptsDrop(dragged)) return r;
  const SUIRect& from = dragged->GetAbsoluteRect();
  const SUIRect& here = GetAbsoluteRect();
  dragged->SetRect(SUIRect::FromSize(from.left - here.left, from.top - here.top, from.Width(), from.Height()), 1);
  OnDrop(dragged, e);
  dragged->m_dragging = 0;
  dragged->OnDragEnd(e, 1);
  if (dragged->m_parent) dragged->m_parent->RemoveChild(dragged, 0);
  AddChild(dragged);
  return 1;
}

bool CUIWidget::IsPointInInactiveArea(SUIPoint p, bool recursive) const {
  if (m_inactiveAreas.empty()) return false;
  const CUIWidget* w = this;
  if (recursive) {
    for (;;) {
      const CUIWidget* next = nullptr;
      for (const CUIWidget* child : w->m_children) {
        if (child->IsPointInside(p)) {
          next = child;
          break;
        }
      }
      if (!next) break;
      if (next->m_inactiveAreas.empty()) return false;
      w = next;
    }
  }
  const SUIRect& r = w->GetAbsoluteRect();
  const float x = p.x - r.left, y = p.y - r.top;
  for (const SUIInactiveArea& a : w->m_inactiveAreas) {
    if (a.left <= x && x < a.right && a.top < y && y < a.bottom) return true;
  }
  return false;
}

CUIWidget* CUIWidget::GetWidgetAtPoint(SUIPoint p) {
  for (size_t i = m_children.size(); i-- > 0;) {
    CUIWidget* child = m_children[i];
    if (!child->m_visible || !child->IsVisibleInHierarchy() || child->IsPointInInactiveArea(p, true)) continue;
    if (CUIWidget* deeper = child->GetWidgetAtPoint(p)) return deeper;
    if (!child->IsPointInInactiveArea(p, false) && child->IsPointInside(p)) return child;
  }
  return nullptr;
}

// ---- Keyboard, close, timer, broadcast ----

int32_t CUIWidget::OnKeyboardEvent(CUIKeyboardEvent* e) {
  if (!IsVisibleInHierarchy() || !m_enabled) return 0;
  int32_t r = 0;
  for (size_t i = m_children.size(); i-- > 0 && !r;) {
    if (i < m_children.size()) r = m_children[i]->OnKeyboardEvent(e);
  }
  if (r) return r;
  switch (e->GetKind()) {
    case kUIEventKeyDown: return OnKeyDown(e);
    case kUIEventKeyUp: return HandleKeyUp(e);
    case kUIEventKeyRepeat: return OnKeyRepeat(e);
    default: return 0;
  }
}

int32_t CUIWidget::HandleKeyUp(CUIKeyboardEvent* e) {
  int32_t handled = 0;
  CUIDesktop* desktop = Desktop();
  if (desktop && desktop->IsTabNavigation() && e->GetKey() == 49 && m_parent) {
    if ((e->GetModifiers() & (kUIModLeftShift | kUIModRightShift)) == 0) m_parent->FocusNext();
    else m_parent->FocusPrevious();
    handled = 1;
  }
  return OnKeyUp(e) | handled;
}

template <class Event, class Hook>
int32_t CUIWidget::TextToChildren(Event* e, Hook hook) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    CUIWidget* child = m_children[i];
    if (!child->IsVisibleInHierarchy() || !child->m_enabled) continue;
    int32_t r = child->TextToChildren(e, hook);
    if (!r) r = (child->*hook)(e);
    if (r) return r;
  }
  return 0;
}

int32_t CUIWidget::HandleCharEvent(CUI_WM_CHAR_Event* e) {
  if (!IsVisibleInHierarchy() || !m_enabled) return 0;
  const int32_t r = TextToChildren(e, &CUIWidget::OnChar);
  return r ? r : OnChar(e);
}

int32_t CUIWidget::HandleWmKeyDownEvent(CUI_WM_KEYDOWN_Event* e) {
  if (!IsVisibleInHierarchy() || !m_enabled) return 0;
  const int32_t r = TextToChildren(e, &CUIWidget::OnWmKeyDown);
  return r ? r : OnWmKeyDown(e);
}

int32_t CUIWidget::OnCloseEvent(CUICloseEvent* e) {
  int32_t r = 0;
  for (size_t i = 0; i < m_children.size(); ++i) {
    CUIWidget* child = m_children[i];
    if (child->m_id == e->GetWidgetId()) {
      child->OnClose(e);
      RemoveChild(child, 1);
      return 1;
    }
    r = child->OnCloseEvent(e);
    if (r) return r;
  }
  return r;
}

int32_t CUIWidget::OnTimerEvent(CUITimerEvent* e) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (const int32_t r = m_children[i]->OnTimerEvent(e)) return r;
  }
  return OnTimer(e->GetTimerId());
}

void CUIWidget::OnBroadcastEvent(CUIBroadcastEvent* e) {
  if (e->GetKind() == kUIEventBroadcast) OnBroadcast(e->GetData());
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->OnBroadcastEvent(e);
}

// ---- Focus ----

CUIWidget* CUIWidget::GetKeyboardFocus() { return g_focus; }

void CUIWidget::SetFocusable(int32_t flag) {
  m_focusable = flag;
  if (!m_parent) return;
  if (flag) m_parent->AddToFocusList(this);
  else m_parent->RemoveFromFocusList(this);
}

bool CUIWidget::SetFocus(CUIWidget* child) {
  CUIWidget* old = g_focus;
  if (old) old->OnLostFocus(old, child);
  if (!child || !child->m_focusable || !child->m_enabled || !child->m_visible ||
      (child->m_parent && !child->m_parent->IsVisibleInHierarchy())) {
    return false;
  }
  child->OnGotFocus(child, old);
  g_focus = child;
  auto it = std::find(m_focusList.begin(), m_focusList.end(), child);
  m_focusCursor = it == m_focusList.end() ? kFocusEnd : static_cast<size_t>(it - m_focusList.begin());
  return true;
}

void CUIWidget::FocusChild(CUIWidget* child) {
  for (size_t i = 0; i < m_focusList.size(); ++i) {
    if (m_focusList[i] == child) {
      SetFocus(child);
      m_focusCursor = i;
    }
  }
}

void CUIWidget::ClearFocus() {
  if (CUIWidget* focus = g_focus) focus->OnLostFocus(focus, nullptr);
  g_focus = nullptr;
  m_focusCursor = kFocusEnd;
}

void CUIWidget::MoveFocus(int32_t direction) {
  const size_t n = m_focusList.size();
  if (n == 0) {
    m_focusCursor = kFocusEnd;
    return;
  }
  for (size_t attempt = 0; attempt < n; ++attempt) {
    if (m_focusCursor >= n) m_focusCursor = direction > 0 ? 0 : n - 1;
    else m_focusCursor = direction > 0 ? (m_focusCursor + 1) % n : (m_focusCursor + n - 1) % n;
    // A handler may change the list; the next attempt starts from a valid place.
    if (m_focusCursor < m_focusList.size() && SetFocus(m_focusList[m_focusCursor])) return;
    if (m_focusList.size() != n) return;
  }
}

void CUIWidget::FocusNext() { MoveFocus(1); }
void CUIWidget::FocusPrevious() { MoveFocus(-1); }

void CUIWidget::AddToFocusList(CUIWidget* child) {
  if (!child || !child->m_focusable || !child->m_enabled || !child->m_visible ||
      (child->m_parent && !child->m_parent->IsVisibleInHierarchy())) {
    return;
  }
  // One entry per widget: AddChild followed by SetFocusable must not add two.
  if (std::find(m_focusList.begin(), m_focusList.end(), child) != m_focusList.end()) return;
  m_focusList.push_back(child);
  InsertionSort(m_focusList, [](CUIWidget* a, CUIWidget* b) { return a->m_focusIndex < b->m_focusIndex; });
  m_focusCursor = 0;
}

void CUIWidget::RemoveFromFocusList(CUIWidget* child) {
  auto it = std::find(m_focusList.begin(), m_focusList.end(), child);
  if (it == m_focusList.end()) return;
  const size_t index = static_cast<size_t>(it - m_focusList.begin());
  if (m_focusCursor >= m_focusList.size()) m_focusCursor = kFocusEnd;
  if (m_focusCursor == index && g_focus == child) FocusNext();
  it = std::find(m_focusList.begin(), m_focusList.end(), child);
  if (it == m_focusList.end()) return;
  const size_t at = static_cast<size_t>(it - m_focusList.begin());
  m_focusList.erase(it);
  if (m_focusCursor == at) m_focusCursor = kFocusEnd;
  else if (m_focusCursor != kFocusEnd && m_focusCursor > at) --m_focusCursor;
}

void CUIWidget::ClearFocusList() {
  m_focusList.clear();
  m_focusCursor = kFocusEnd;
}
