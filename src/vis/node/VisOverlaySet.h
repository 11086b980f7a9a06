#pragma once
// The overlays of a visual node: a donut decal on the ground, a health bar,
// a floating text and a dialog-state marker. Each is a draw node hung below
// its owner that fades in and out (`CVisOverlayNode`); the set is made on
// the first show and released with the owner. The overlay classes plug in
// through the creation functions below (VisOverlayFactory.cpp).

#include <cstdint>
#include <string>

#include "dsp/drw/DrwNode.h"
#include "vis/node/VisFadeNode.h"

class CDrwNodeLink;
class CGeoVector3;
class CVisNotificationNode;

// The base of every overlay: a draw node (first base) with a fade.
class CVisOverlayNode : public CDrwNode, public CVisFadeNode {
 public:
  // Hung below `owner` through `link` (null: a default link with zero
  // offset), fading in over `seconds`.
  CVisOverlayNode(CVisNotificationNode* owner, CDrwNodeLink* link, float seconds);
  // The same, over a range of simulation steps.
  CVisOverlayNode(CVisNotificationNode* owner, CDrwNodeLink* link, uint32_t fromStep, uint32_t toStep);

  // The frame work of an overlay: the fade, its value as the opacity; false
  // when the fade-out ended (`OnFadedOut` has run, the overlay may be gone).
  bool Update(CDspView* view) override;
  // The fade alone (the name `Update` is the draw node's here).
  bool UpdateFade() { return CVisFadeNode::Update(); }

  CVisNotificationNode* GetOwner() const { return m_owner; }
  // A new state of a state-driven overlay (the donut decal fades out on 0,
  // else takes the state and fades in); nothing by default.
  virtual void SetOverlayState(uint32_t /*state*/) {}
  // Shows or hides the overlay (the visible flag).
  void SetVisible(bool visible);

 private:
  CVisNotificationNode* m_owner;
};

// The own fade factor of an overlay below a twin highlighted by `factor`:
// the overlay's draws keep a tint factor of 1.
inline float VisOverlayFadeUnder(float factor) { return factor > 0.0f ? 1.0f / factor : 1.0f; }

class CVisOverlaySet {
 public:
  explicit CVisOverlaySet(CVisNotificationNode* owner) : owner(owner) {}
  // Deletes the health bar, the donut decal, the text and the dialog state,
  // in this order.
  ~CVisOverlaySet();
  CVisOverlaySet(const CVisOverlaySet&) = delete;
  CVisOverlaySet& operator=(const CVisOverlaySet&) = delete;

  CVisNotificationNode* owner;
  CVisOverlayNode* donutDecal = nullptr;
  CVisOverlayNode* healthBar = nullptr;
  CVisOverlayNode* text = nullptr;
  CVisOverlayNode* dialogState = nullptr;
};

// Creation of the overlays of the set; each may return null (no overlay of
// that kind is built into this program).
// A ring decal for a state other than 0.
CVisOverlayNode* VisCreateDonutDecal(CVisNotificationNode& owner, uint32_t state);
// A text in the named font at `offset` (null: none) in the ARGB `colour`
// (null: white); `screenBounds` 0 takes the owner's bounds.
CVisOverlayNode* VisCreateText(CVisNotificationNode& owner, const std::u16string& text, const char* font,
                               const CGeoVector3* offset, const uint32_t* colour, uint32_t screenBounds);
// A dialog-state marker of `kind` at `offset`.
CVisOverlayNode* VisCreateDialogState(CVisNotificationNode& owner, uint32_t kind, const CGeoVector3& offset);
