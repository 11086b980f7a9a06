/*
 * Places text in the viewport and queues its glyphs in the manager's shared batch, in two steps
 * that must keep their order. Update projects the node's world point and stores the result in
 * m_screenX and m_screenY; Render takes that stored position as it is, without projecting again.
 * VisDrawTextBatch then draws what the frame queued and empties the batch. A false return from
 * Update means the node has been given up for deletion, so its caller must not touch it
 * afterwards.
 */
#include "vis/overlay/VisText.h"

#include <string>

#include "dsp/DspView.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderList.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFont.h"
#include "ui/UIFontManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisManager.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/overlay/VisOverlayGeometry.h"

namespace {

// Gives null when the manager, its font manager or the name is missing. A text with a null font
// still lives and updates, but is neither placed nor drawn.
CUIFont* FindFont(const CVisNotificationNode& owner, const char* name) {
  const CVisManager* manager = VisServicesOf(owner.GetContext());
  const CUIFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
  return fonts && name ? fonts->GetFont(name) : nullptr;
}

}  // namespace

void VisTextScreenPosition(float ndcX, float ndcY, float viewportWidth, float viewportHeight, float textWidth,
                           float& screenX, float& screenY) {
  // The range -1 to 1 becomes 0 to the viewport size, with y flipped because screen rows count
  // downwards. For the point (0, 0), an 800 x 600 viewport and a text 100 wide, x is 400 - 50 =
  // 350 and y is 300; ndcY = 1 gives row 0.
  screenX = (ndcX + 1.0f) * 0.5f * viewportWidth - textWidth * 0.5f;
  screenY = (1.0f - ndcY) * 0.5f * viewportHeight;
}

CVisText::CVisText(CVisNotificationNode* owner, const std::u16string& text, const char* font,
                   const CGeoVector3* offset, const uint32_t* colour, uint32_t screenBounds)
    : CVisOverlayNode(owner, new CDrwNodeLinkDefault(owner), kFadeSeconds),
      m_font(FindFont(*owner, font)),
      m_box(VisOwnerBox(*owner)),
      m_text(text),
      m_screenBounds(screenBounds) {
  if (colour) m_color = *colour;
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, m_box);
  SetLocalTransform(CGeoTransform(CGeoMatrix33(), offset ? *offset : CGeoVector3()));
  VisMarkOverlay(*this);
}

CVisText::~CVisText() = default;

void CVisText::UpdateBoundingBox() {
  // With a non-zero flag the box set in the constructor stays, and m_boundsLost is never raised
  // here.
  if (m_screenBounds) return;
  const CDrwNode* owner = GetOwner();
  if (!owner) return;
  if (owner->GetBounds().IsValid(kDrwBoundsDrawn)) {
    Bounds().Clear();
    Bounds().SetBox(kDrwBoundsDrawn, owner->GetBounds().box[kDrwBoundsDrawn]);
    return;
  }
  // Going from here would delete the text inside its owner's bounds pass.
  m_boundsLost = 1;
}

void CVisText::Place(CDspView* view) {
  const CGeoVector3& p = GetWorldTransform().translation;
  const CGeoMatrix44& m = view->GetSetup().viewProjection;
  float clip[4];
  // The point is a row vector with w = 1, so row 3 of the matrix adds the translation and clip[3]
  // is the divisor for the perspective.
  for (int j = 0; j < 4; ++j) clip[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
  uint32_t x = 0, y = 0, width = 0, height = 0;
  view->GetViewport(x, y, width, height);
  VisTextScreenPosition(clip[0] / clip[3], clip[1] / clip[3], static_cast<float>(width), static_cast<float>(height),
                        m_font->GetTextWidth(m_text), m_screenX, m_screenY);
}

bool CVisText::Update(CDspView* view) {
  // The pending removal is carried out here, outside the bounds pass. OnFadedOut hands this object
  // over for deletion, so no member may be read after it.
  if (m_boundsLost) {
    OnFadedOut();
    return false;
  }
  if (m_font && view) Place(view);
  return true;
}

void CVisText::Render(CDrwRenderList& list, float /*farDepth*/) {
  // Every list of the frame offers the text; its glyphs go in once.
  if (!m_font || list.GetPassMask() != kDspPassColor) return;
  CVisManager* manager = VisServicesOf(GetContext());
  if (!manager) return;
  m_font->DrawText(manager->GetTextBatch(), list.GetView(), 1, m_text, kOutlineColor, m_color, m_screenX, m_screenY,
                   nullptr);
}

void CVisText::OnFadedOut() {
  SetParentLink(nullptr);
  VisDeleteOverlay(this, &CVisOverlaySet::text, &CVisNotificationNode::DeleteText);
}

// --- damage digits ---

CVisDigit::CVisDigit(CVisNotificationNode* owner, const std::u16string& text, const char* font,
                     const uint32_t* colour, float x, float /*y*/, float z)
    : CVisText(owner, text, font, nullptr, colour, 0), m_lastTime(VisTimeNow(owner->GetContext())) {
  const CGeoBox& box = GetOwnerBox();
  // The height is the box's extent, not its top: a box from y = -1 to y = 3 starts the digit at y
  // = 4 above the owner's origin. The base constructor was given no offset, so this transform
  // replaces a zero one.
  const float height = box.max.y - box.min.y;
  SetLocalTransform(CGeoTransform(CGeoMatrix33(), CGeoVector3(x, height, z)));
}

void CVisDigit::Render(CDrwRenderList& list, float farDepth) {
  const SVisSettings& settings = VisSettingsOf(GetContext());
  if (!settings.overlay.digits || settings.interfaceHidden) return;
  CVisText::Render(list, farDepth);
}

bool CVisDigit::Update(CDspView* view) {
  const uint64_t frame = VisCurrentFrame(GetContext());
  // Update may run more than once in a frame; after the digit has moved, further calls in that
  // frame change nothing.
  if (m_lastMoved >= frame) return true;
  const double now = VisTimeNow(GetContext());
  // m_lastTime advances only when the digit moves. While the interface is hidden, updates 0.1, 0.2
  // and 0.3 s after the last move therefore add 0.6 s to the age in all.
  m_age += now - m_lastTime;
  if (m_age > kLifetime) {
    delete this;
    return false;
  }
  // Hidden, the time since it last moved keeps counting: it ages faster and
  // goes unseen.
  if (VisSettingsOf(GetContext()).interfaceHidden) return true;
  // Placement comes before the rise, so the screen point is taken from the transform as it stood
  // before this step.
  if (GetFont() && view) Place(view);
  CGeoTransform local = GetLocalTransform();
  // The step scales with the elapsed time, which keeps the speed independent of the frame rate:
  // 0.04 s raises the digit by 0.1. It needs the old m_lastTime, so that is overwritten only
  // afterwards.
  local.translation.y += kRiseSpeed * static_cast<float>(now - m_lastTime);
  SetLocalTransformBelowCurrent(local);
  m_lastTime = now;
  m_lastMoved = frame;
  return true;
}

CVisDigit* VisCreateDamageDigit(CVisNotificationNode& owner, int32_t value, uint32_t colour,
                                const CGeoVector3& offset) {
  const std::string digits = std::to_string(value);
  // Decimal digits and the minus sign are single ASCII characters, so widening them one by one
  // gives valid UTF-16. The address of the colour parameter is enough, since the constructor
  // copies the value.
  return new CVisDigit(&owner, std::u16string(digits.begin(), digits.end()), CVisDigit::kFont, &colour, offset.x,
                       offset.y, offset.z);
}

void VisDrawTextBatch(CVisManager* services, CDspView* view) {
  if (!services) return;
  CUIBatchRenderer& batch = services->GetTextBatch();
  batch.Render(view, nullptr, true);
  // Batches the surface could not draw must not pile up either.
  batch.Clear();
}
