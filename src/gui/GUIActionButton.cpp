/*
 * Shows one action as an icon and turns the action's state into two colour transforms and a clock
 * fraction. SetAction binds the action and picks its image; Update then reads usability and
 * cool-down from it and works out the transforms and the fraction, which SyncMaterial copies to
 * the material that Draw passes to the batch renderer. Mouse enter and leave only change the hover
 * transform, so their effect shows after the next Update. The action is held as a plain pointer
 * that the button does not own, so it must stay alive while it is bound.
 */
#include "gui/GUIActionButton.h"

#include <cmath>

#include "dsp/DspStdMaterials.h"
#include "gui/GUIAction.h"
#include "gui/GUIActionButtonMaterial.h"
#include "gui/GUIActionMain.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIEvent.h"
#include "ui/UIFont.h"
#include "ui/UIToolkit.h"

namespace {

// Red, green and blue shares of the grey value. They add up to 1, so white stays at full
// brightness when it is turned grey.
constexpr std::array<float, 3> kGreyWeights = {0.3f, 0.5f, 0.2f};
constexpr uint32_t kTriangleList = 3;

// One corner of the icon quad: clip-space position, icon and clock coordinates.
struct SIconVertex {
  float x, y, z;
  float u, v;
  float clockU, clockV;
  float spare;
};
// The struct size is handed to the batch renderer as the vertex stride, so the eight floats must
// stay packed in the layout that kVertexFormat describes.
static_assert(sizeof(SIconVertex) == 32);

}  // namespace

CDspTexture* GetImageTexture(CDspMaterial* material) {
  // Interface images come as the display core's textured materials over
  // their atlas.
  if (!material || material->GetTypeId() != kDspMtlTextured) return nullptr;
  // The cast is unchecked; the type id test above is what makes it valid.
  return static_cast<CDspTexturedMaterial*>(material)->block.texture;
}

// Applying this and then next gives (v * A + tA) * B + tB, so the matrix is A * B and the
// translation tA * B + tB. The order matters: swapping the two generally gives another result.
SGUIColorTransform SGUIColorTransform::Then(const SGUIColorTransform& next) const {
  SGUIColorTransform out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += At(r, k) * next.At(k, c);
      out.m[static_cast<size_t>(r * 3 + c)] = sum;
    }
  }
  for (int c = 0; c < 3; ++c) {
    float sum = next.t[static_cast<size_t>(c)];
    for (int k = 0; k < 3; ++k) sum += t[static_cast<size_t>(k)] * next.At(k, c);
    out.t[static_cast<size_t>(c)] = sum;
  }
  return out;
}

// Nothing is clamped here: white under the hover look comes out as 1.5 in each channel.
std::array<float, 3> SGUIColorTransform::Apply(const std::array<float, 3>& rgb) const {
  std::array<float, 3> out{};
  for (int c = 0; c < 3; ++c) {
    float sum = t[static_cast<size_t>(c)];
    for (int r = 0; r < 3; ++r) sum += rgb[static_cast<size_t>(r)] * At(r, c);
    out[static_cast<size_t>(c)] = sum;
  }
  return out;
}

SGUIColorTransform MakeBrightnessTransform(float amount, float contrast) {
  SGUIColorTransform out;
  const float scale = (1.0f + amount) * (1.0f + contrast);
  out.m = {scale, 0, 0, 0, scale, 0, 0, 0, scale};
  out.t = {-contrast / 2, -contrast / 2, -contrast / 2};
  return out;
}

// Blends between the identity at saturation 1 and pure grey at 0, where each column holds the
// weights. Pure red with kGreyWeights and saturation 0 becomes 0.3 in all three channels.
SGUIColorTransform MakeSaturationTransform(float saturation, const std::array<float, 3>& weights) {
  SGUIColorTransform out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.m[static_cast<size_t>(r * 3 + c)] = (r == c ? saturation : 0.0f) + (1.0f - saturation) * weights[size_t(r)];
    }
  }
  return out;
}

SGUIColorTransform MakeChannelTransform(float amount, const std::array<float, 3>& factors) {
  SGUIColorTransform out;
  for (int i = 0; i < 3; ++i) out.m[static_cast<size_t>(i * 4)] = (1.0f - amount) + amount * factors[size_t(i)];
  return out;
}

const SGUIActionButtonLooks& GetActionButtonLooks() {
  // Constants, made once.
  static const SGUIActionButtonLooks looks = [] {
    SGUIActionButtonLooks l;
    l.hover = MakeBrightnessTransform(0.5f, 0.0f);
    // Grey first, then darker: pure red becomes 0.3 and then 0.3 * 0.6 = 0.18 in each channel.
    l.unusable = MakeSaturationTransform(0.0f, kGreyWeights).Then(MakeBrightnessTransform(-0.4f, 0.0f));
    l.cooldownLit = MakeBrightnessTransform(-0.25f, 0.0f);
    l.cooldownDark = MakeSaturationTransform(0.0f, kGreyWeights).Then(MakeBrightnessTransform(-0.8f, 0.0f));
    return l;
  }();
  return looks;
}

uint8_t GetActionButtonClockAlpha(uint32_t row, uint32_t column) {
  // The centre 31.5 lies between texels, so both arguments are never zero together. Passing the
  // column offset first measures the angle from straight down, which puts the jump of atan2 at 12
  // o'clock. Texel (0, 32) gives 0, (32, 63) gives 64, (63, 31) gives 128 and (0, 31) gives 254.
  const float angle = std::atan2(static_cast<float>(column) - 31.5f, static_cast<float>(row) - 31.5f);
  const float value = 255.0f - (angle * 0.15915494f + 0.5f) * 255.0f;
  return static_cast<uint8_t>(static_cast<int32_t>(value));
}

CGUIActionButton::CGUIActionButton() { Init(); }

CGUIActionButton::CGUIActionButton(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                   CUIWidget* parent)
    : CUIButton(name, text, rect, parent) {
  Init();
}

CGUIActionButton::CGUIActionButton(CUIWidget* parent, CXmlHandle& element) : CUIButton(parent, element) { Init(); }

CGUIActionButton::~CGUIActionButton() = default;

// Runs in the constructors, after the base class is built, so the call reaches this class's
// SetTexture and not the base one.
void CGUIActionButton::Init() { SetTexture(kEmptyTexture, 0); }

void CGUIActionButton::SetTexture(const std::string& imageName, int32_t state) {
  const std::string& name = imageName.empty() ? std::string(kEmptyTexture) : imageName;
  const SUIStateTexture* current = GetStateTexture(state);
  // Rebinding the same icon stops here, which spares the base call and the material update on each
  // refresh.
  if (current && current->imageName == name) return;
  CUIButton::SetTexture(name, state);
  if (state == 0) UpdateMaterial();
}

void CGUIActionButton::RemoveTexture(int32_t state) {
  // The material stays for the next icon (the bars re-bind every button each
  // refresh); it only forgets the texture it drew.
  if (state == 0 && m_material) m_material->iconTexture = nullptr;
  CUIButton::RemoveTexture(state);
}

void CGUIActionButton::SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state) {
  CUIButton::SetTextureDirect(texture, textureRect, state);
  if (state == 0) UpdateMaterial();
}

// Only state 0 feeds the material. When its image has no display texture the material is dropped,
// and GetTexture and Draw fall back to the plain button.
void CGUIActionButton::UpdateMaterial() {
  const SUIStateTexture* entry = GetStateTexture(0);
  CDspTexture* icon = entry ? GetImageTexture(entry->material) : nullptr;
  if (!icon) {
    m_material.reset();
    return;
  }
  if (!m_material) {
    m_material = std::make_unique<CGuiActionButtonMaterial>(icon, GetActionButtonLooks().identity, 0.0f);
  }
  m_material->iconTexture = icon;
}

// The one place where the computed look reaches the material. A material made by UpdateMaterial
// therefore starts with placeholder values until the next Update.
void CGUIActionButton::SyncMaterial() {
  if (!m_material) return;
  m_material->SetFirstTransform(m_first);
  m_material->SetSecondTransform(m_second);
  m_material->progress = m_progress;
}

CDspMaterial* CGUIActionButton::GetTexture(SUIRect& textureRect, SUIRect& sourceRect) {
  const SUIStateTexture* entry = GetStateTexture(0);
  // Without an icon the material would draw nothing bound.
  if (!m_material || !m_material->iconTexture || !entry) return CUIButton::GetTexture(textureRect, sourceRect);
  textureRect = entry->textureRect;
  sourceRect = entry->sourceRect;
  // The button keeps ownership; the pointer is valid until UpdateMaterial drops the material or
  // the button is destroyed.
  return m_material.get();
}

void CGUIActionButton::Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view,
                            const SUIRect& clip) {
  if (!m_material || !m_material->iconTexture) {
    CUIButton::Draw(batches, screenRect, view, clip);
    return;
  }
  DrawIconButton(*this, batches, screenRect, view, clip, GetFontOutlineColor());
}

// Works on a CUIWidget through its virtual calls, so the material, offsets and text come from the
// widget passed in. A quad that is clipped away ends the function before the label is drawn too.
void DrawIconButton(CUIWidget& button, CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view,
                    const SUIRect& clip, uint32_t outlineColor) {
  SUIRect t, source;
  CDspMaterial* material = button.GetTexture(t, source);
  SUIRect q = screenRect;
  if (!CUIWidget::ClipRect(q, t, clip)) return;
  const SUIScreenScale& s = UIGetScreenScale();
  SUIPoint o1, o2;
  button.GetDrawOffsets(o1, o2);
  const float x0 = std::floor((q.left + o1.x) * s.virtualToPixelX);
  const float y0 = std::floor((q.top + o1.y) * s.virtualToPixelY);
  const float x1 = std::floor((q.right + o2.x) * s.virtualToPixelX);
  const float y1 = std::floor((q.bottom + o2.y) * s.virtualToPixelY);
  float vw = 0, vh = 0;
  UIGetViewSize(view, vw, vh);
  if (vw <= 0 || vh <= 0) return;
  // The texture rectangle's bottom edge is mapped to the upper screen edge and its top edge to the
  // lower one.
  float uLeft = t.left, uRight = t.right, vBottom = t.top, vTop = t.bottom;
  // The toolkit's half-texel alignment, as every widget quad has it.
  if (source.Width() > 0 && source.Height() > 0)
    UIAlignHalfTexel(source.Width(), source.Height(), x0, y0, x1, y1, uLeft, uRight, vBottom, vTop);
  // Pixels to clip space, with y turned over: in a view 800 wide, x = 200 gives -0.5; in one 600
  // high, y = 150 gives 0.5.
  const float X0 = 2 * x0 / vw - 1, X1 = 2 * x1 / vw - 1;
  const float Y0 = 1 - 2 * y0 / vh, Y1 = 1 - 2 * y1 / vh;
  // The clock spans the quad: (0, 0) top left to (1, 1) bottom right.
  const SIconVertex lt{X0, Y0, 0, uLeft, vTop, 0, 0, 0}, lb{X0, Y1, 0, uLeft, vBottom, 0, 1, 0};
  const SIconVertex rb{X1, Y1, 0, uRight, vBottom, 1, 1, 0}, rt{X1, Y0, 0, uRight, vTop, 1, 0, 0};
  // Two triangles sharing the diagonal from lb to rt, both clockwise on the screen.
  const SIconVertex quad[6] = {lb, lt, rt, rb, lb, rt};
  batches.AddVertices(button.GetDepth(), material, CGuiActionButtonMaterial::kVertexFormat, sizeof(SIconVertex), 6,
                      quad, kTriangleList);
  CUIFont* font = button.GetFont();
  const std::u16string text = button.GetText();
  if (text.empty() || !font) return;
  // The label is placed from the unclipped widget rectangle, so clipping cuts it off without
  // shifting it. Only the top left offset applies, so a pressed button moves its text without
  // resizing it.
  const SUIRect& a = button.GetAbsoluteRect();
  const SUIPoint offset = button.GetTextOffset();
  const SUIRect pixelClip{clip.left * s.virtualToPixelX, clip.top * s.virtualToPixelY, clip.right * s.virtualToPixelX,
                          clip.bottom * s.virtualToPixelY};
  font->DrawText(batches, view, button.GetDepth() + 1, text, outlineColor, button.GetFontColor(),
                 (a.left + offset.x + o1.x) * s.virtualToPixelX, (a.top + offset.y + o1.y) * s.virtualToPixelY,
                 &pixelClip);
}

void CGUIActionButton::SetAction(CGUIAction* action) {
  m_action = action;
  if (!action) {
    ClearAction();
    return;
  }
  if (action->HasIconTexture()) {
    const std::string icon = action->GetIconTexture();
    SetTexture(icon.empty() ? kEmptyTexture : icon, 0);
  } else {
    // A portrait cell: the image is a toolkit texture handle; without one
    // the button stays empty.
    uint32_t image = 0;
    SGUIIconRect rect;
    action->GetIconImage(image, rect);
    if (image == 0) SetTexture(kEmptyTexture, 0);
    else SetTextureDirect(image, SUIRect{rect.left, rect.top, rect.right, rect.bottom}, 0);
  }
  const SGUIActionButtonLooks& looks = GetActionButtonLooks();
  if (action->GetEnabled() != 0) {
    m_state = looks.identity;
    // A rebind can happen while the mouse rests on the button and no new enter event comes, so the
    // hover look is taken from the present mouse state.
    m_hover = IsButtonMouseOver() ? looks.hover : looks.identity;
  } else {
    m_state = looks.unusable;
    m_hover = looks.identity;
  }
}

void CGUIActionButton::ClearAction() {
  m_state = GetActionButtonLooks().identity;
  m_action = nullptr;
  SetTexture(kEmptyTexture, 0);
}

// An override of zero or more wins, zero included. Without an action or owner the time is 0.
float CGUIActionButton::GetNow() const {
  if (m_stepTimeOverride >= 0.0f) return m_stepTimeOverride;
  // The visual clock of the game the action belongs to.
  const CGUIActionMain* owner = m_action ? m_action->GetOwner() : nullptr;
  return owner ? owner->GetVisualStepTime() : 0.0f;
}

void CGUIActionButton::Update() {
  const SGUIActionButtonLooks& looks = GetActionButtonLooks();
  if (m_action) {
    const bool usable = m_action->GetEnabled() != 0;
    SetEnabled(usable ? 1 : 0);
    const float now = GetNow();
    const float end = m_action->GetProgress();
    const float start = m_action->GetProgressMax();
    // GetProgress is the step at which the wait ends and GetProgressMax the step at which it
    // began. Start 100, end 300 and now 150 give 1 - 150 / 200 = 0.25, a quarter of the clock lit.
    // An end not after the start skips the division and leaves the fraction at 0.
    if (end > 0.0f && end > now) {
      m_progress = 0.0f;
      if (end - start > 0.0f) {
        m_progress = 1.0f - (end - now) / (end - start);
        if (m_progress < 0.0f) m_progress = 0.0f;
        if (!(m_progress < 1.0f)) m_progress = 1.0f;
      }
      m_first = m_action->IsEnabled() ? looks.cooldownLit : looks.unusable;
      m_second = looks.cooldownDark;
    } else {
      // The hover transform counts only for a usable action, so the mouse handlers may set it
      // without checking.
      m_first = usable ? m_state.Then(m_hover) : looks.unusable;
      m_second = looks.identity;
      m_progress = 1.0f;
    }
  } else {
    m_first = m_state;
  }
  SyncMaterial();
  CUIButton::Update();
}

void CGUIActionButton::GetDrawOffsets(SUIPoint& topLeft, SUIPoint& bottomRight) {
  // The quad shrinks by two units on each side, only while the mouse is still over the pressed
  // button; dragging off restores it.
  if (IsPressed() && IsButtonMouseOver()) {
    topLeft = {2.0f, 2.0f};
    bottomRight = {-2.0f, -2.0f};
  } else {
    topLeft = {0, 0};
    bottomRight = {0, 0};
  }
}

int32_t CGUIActionButton::OnMouseEnter(const CUIMouseEvent* e) {
  m_hover = GetActionButtonLooks().hover;
  return CUIButton::OnMouseEnter(e);
}

int32_t CGUIActionButton::OnMouseLeave(const CUIMouseEvent* e) {
  m_hover = GetActionButtonLooks().identity;
  return CUIButton::OnMouseLeave(e);
}

int32_t CGUIActionButton::OnMouseDown(const CUIMouseEvent* e) {
  // The action runs on the press, not on the release.
  if (e && e->GetKind() == kUIEventLeftDown && m_action) m_action->Execute();
  return CUIButton::OnMouseDown(e);
}
