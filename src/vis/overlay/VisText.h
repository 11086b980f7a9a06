#pragma once
// Texts above a visual node, drawn in screen space at the projected point:
// `CVisText` a name or short message (the owner's overlay set holds it), and
// `CVisDigit` a damage number that rises 2.5 units a second and goes after
// three seconds (a child of its owner, outside the set). Their glyphs go to
// the visual manager's text batch, which the frame draws after the scene.

#include <cstdint>
#include <string>

#include "base/GeoBox.h"
#include "vis/node/VisOverlaySet.h"

class CDspView;
class CUIFont;
class CVisManager;
class CVisNotificationNode;

// The pen of a text of `textWidth` pixels whose point lands at the normalised
// device coordinates (x, y) of a viewport: centred across, at the point's
// height.
void VisTextScreenPosition(float ndcX, float ndcY, float viewportWidth, float viewportHeight, float textWidth,
                           float& screenX, float& screenY);

class CVisText : public CVisOverlayNode {
 public:
  static constexpr float kFadeSeconds = 0.15f;
  // Outline colour of every text.
  static constexpr uint32_t kOutlineColor = 0xFF000000u;

  // Hangs below the owner at `offset` (null: none) in the named font of the
  // manager's font manager, in the ARGB `colour` (null: white). Flag 0 takes
  // the owner's bounds.
  CVisText(CVisNotificationNode* owner, const std::u16string& text, const char* font, const CGeoVector3* offset,
           const uint32_t* colour, uint32_t screenBounds);
  ~CVisText() override;

  // The owner's drawn bounds; when they are gone the text is marked and
  // leaves at its next update (never inside the bounds pass).
  void UpdateBoundingBox() override;
  // Colour pass only: the glyphs into the text batch.
  void Render(CDrwRenderList& list, float farDepth) override;
  // Projects the point to the screen; a marked text leaves (false).
  bool Update(CDspView* view) override;
  // Detaches; the owner deletes it.
  void OnFadedOut() override;

  const std::u16string& GetText() const { return m_text; }
  CUIFont* GetFont() const { return m_font; }
  // A font of the caller's (tools and tests); not owned.
  void SetFont(CUIFont* font) { m_font = font; }
  uint32_t GetColor() const { return m_color; }
  float GetScreenX() const { return m_screenX; }
  float GetScreenY() const { return m_screenY; }
  const CGeoBox& GetOwnerBox() const { return m_box; }
  bool IsOwnerBoundsLost() const { return m_boundsLost != 0; }

 protected:
  // The projection and placement alone.
  void Place(CDspView* view);

 private:
  CUIFont* m_font = nullptr;
  uint32_t m_color = 0xFFFFFFFFu;
  CGeoBox m_box;
  float m_screenX = 0.0f;
  float m_screenY = 0.0f;
  std::u16string m_text;
  uint32_t m_screenBounds;
  uint32_t m_boundsLost = 0;
};

class CVisDigit : public CVisText {
 public:
  static constexpr double kLifetime = 3.0;
  static constexpr float kRiseSpeed = 2.5f;
  // The font of damage digits.
  static constexpr const char* kFont = "Large";

  // At (x, h, z) above the owner, h the height of its box; `y` is not used.
  CVisDigit(CVisNotificationNode* owner, const std::u16string& text, const char* font, const uint32_t* colour,
            float x, float y, float z);

  // Only while the digit switch is on and the interface shown.
  void Render(CDrwRenderList& list, float farDepth) override;
  // Ages by the visual time since it last moved; past three seconds it
  // deletes itself (false). While the interface is hidden it neither moves
  // nor records the time.
  bool Update(CDspView* view) override;
  // A digit outlives its owner's bounds.
  void OnFadedOut() override {}

  double GetAge() const { return m_age; }

 private:
  double m_age = 0.0;
  double m_lastTime;
  uint64_t m_lastMoved = 0;
};

// Draws the services' text batch the frame's texts filled (after the scene,
// with the interface) and empties it for the next frame.
void VisDrawTextBatch(CVisManager* services, CDspView* view);

// A damage digit of `value` on an owner (the figure and building visuals).
CVisDigit* VisCreateDamageDigit(CVisNotificationNode& owner, int32_t value, uint32_t colour,
                                const CGeoVector3& offset);
