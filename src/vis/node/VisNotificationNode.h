#pragma once
// A visual node that carries overlays: the donut decal, the health bar, the
// text and the dialog state of its overlay set, made on the first show.
// Figures, buildings, objects, levers and the editor nodes derive from it.

#include <cstdint>
#include <string>

#include "vis/node/VisNode.h"

class CVisOverlayNode;

class CVisNotificationNode : public CVisNode {
 public:
  // The font of texts shown by `ShowText`.
  static constexpr const char* kTextFont = "Medium";

  CVisNotificationNode(IDrwRenderScene* context, CGdEntity* entity);
  ~CVisNotificationNode() override;

  // The decal takes the state (0 fades it out); none is made for state 0.
  void SetDonutDecal(uint32_t state) override;
  // Deletes the decal at once.
  void RemoveDonutDecal() override;
  // Makes the bar on the first show (`CreateHealthBar`), then fades it in
  // or out.
  void ShowHealthBar(uint32_t show) override;
  // Replaces the text overlay; an empty text shows the last non-empty one.
  void ShowText(uint32_t ignored, const std::u16string& text, const CGeoVector3* offset,
                const uint32_t* colour) override;
  void RemoveText() override;
  // Replaces the marker and fades it in.
  void ShowDialogState(uint32_t kind, const CGeoVector3& offset) override;
  // Fades the marker out; it goes through `DeleteDialogState`.
  void HideDialogState() override;
  CGeoVector3 GetOverlayOffset() const override { return m_overlayOffset; }
  // Buildings and figures make their health bar here; none by default.
  virtual CVisOverlayNode* CreateHealthBar() { return nullptr; }

  // Called by the overlays when their fade-out ends (and by derived
  // classes): delete the overlay and clear its pointer, when both exist.
  void DeleteDonutDecal();
  void DeleteText();
  void DeleteHealthBar();
  // Detaches the marker from the scene graph first.
  void DeleteDialogState();
  // Hides (non-zero) or shows the health bar and the text.
  void HideOverlays(uint32_t hide);

  void SetOverlayOffset(const CGeoVector3& offset) { m_overlayOffset = offset; }
  const std::string& GetOverlayBone() const { return m_overlayBone; }
  void SetOverlayBone(const std::string& bone) { m_overlayBone = bone; }
  const std::u16string& GetText() const { return m_text; }

 private:
  CVisOverlaySet& Overlays();

  CGeoVector3 m_overlayOffset;
  std::string m_overlayBone;
  std::u16string m_text;
};
