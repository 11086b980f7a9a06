/*
 * Shows a textured rectangle whose visibility hangs on two flags: m_active, which follows the
 * marker being set or reset, and m_shown, which Suspend and Resume switch. As they are separate,
 * suspending keeps the marker's texture and rectangle. Save and Load carry all of this state.
 */
#include "gui/GUITutorialMarker.h"

#include "base/BaseStream.h"

CGUITutorialMarker::CGUITutorialMarker(CUIWidget* gameWidget)
    : CUIScreenLayer(kName, u"", SUIRect{0, 0, 0, 0}, gameWidget) {
  SetVisible(0);
  SetBackgroundColor(0xFFFFFFFF);
}

void CGUITutorialMarker::SetRect(const SUIRect& rect, int32_t notifyParent) {
  // The area is in the layer's own coordinates: edges 100, 50, 300, 80 give 0, 0, 200, 30. Without
  // the clearing, areas of earlier sizes would remain.
  ClearInactiveAreas();
  AddInactiveArea({0, 0, rect.right - rect.left, rect.bottom - rect.top});
  CUIScreenLayer::SetRect(rect, notifyParent);
}

void CGUITutorialMarker::SetMarker(const SUIRect& rect, const std::string& texture) {
  m_active = 1;
  m_texture = texture;
  m_markerRect = rect;
  SetRect(rect, 1);
  SetTexture(texture, 0);
  ApplyVisibility();
}

void CGUITutorialMarker::ResetMarker() {
  m_active = 0;
  SetVisible(0);
}

void CGUITutorialMarker::Suspend() {
  m_shown = 0;
  SetVisible(0);
}

void CGUITutorialMarker::Resume() {
  m_shown = 1;
  ApplyVisibility();
}

void CGUITutorialMarker::Save(CBaseStreamOutput& out) const {
  // The version byte comes first, and Load reads the fields in this same order.
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, m_active);
  StreamWrite<uint32_t>(out, m_shown);
  StreamWriteString(out, m_texture);
  for (float v : {m_markerRect.left, m_markerRect.top, m_markerRect.right, m_markerRect.bottom}) {
    StreamWrite<float>(out, v);
  }
}

void CGUITutorialMarker::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > 1) return;
  const uint32_t active = StreamRead<uint32_t>(in);
  // Version 0 carries no such field and counts as shown.
  const uint32_t shown = version == 1 ? StreamRead<uint32_t>(in) : 1;
  std::string texture;
  StreamReadString(in, texture);
  SUIRect rect{};
  rect.left = StreamRead<float>(in);
  rect.top = StreamRead<float>(in);
  rect.right = StreamRead<float>(in);
  rect.bottom = StreamRead<float>(in);
  // Read whole before anything changes.
  m_active = active;
  // Restored before SetMarker, which ends by applying the visibility.
  m_shown = shown;
  m_texture = texture;
  m_markerRect = rect;
  if (m_active == 1) SetMarker(rect, texture);
}
