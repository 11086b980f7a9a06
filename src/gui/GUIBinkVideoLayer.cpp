/*
 * Builds the layer with its player as a child and starts the playback at once, so the caller only
 * has to create it. The player's finish and the key release both end in the same binding, m_end.
 */
#include "gui/GUIBinkVideoLayer.h"

#include "ui/UIEvent.h"
#include "ui/UIVideoPlayers.h"

CGUIBinkVideoLayer::CGUIBinkVideoLayer(CUIWidget* parent, const std::string& path, const CBaseDelegate0& end)
    : CUIScreenLayer(kName, u"", SUIRect{0, 0, 1024, 768}, parent) {
  SetBackgroundColor(0xFFFFFFFF);
  SetInputCapture(1);
  SetModal(1);
  end.GetBinding(m_end);
  m_player = new CUIBinkPlayer();
  // The player's rectangle starts at 0, 0 and takes over only the layer's width and height.
  const SUIRect& own = GetRect();
  m_player->SetRect(SUIRect{0, 0, own.right - own.left, own.bottom - own.top}, 1);
  m_player->SetFinishedDelegate(
      CBaseDelegateImpl1<CGUIBinkVideoLayer, CUIWidget*>(this, &CGUIBinkVideoLayer::OnPlayerFinished));
  m_player->Open(path);
  m_player->Play();
  AddChild(m_player);
}

CGUIBinkVideoLayer::~CGUIBinkVideoLayer() = default;

void CGUIBinkVideoLayer::OnPlayerFinished(CUIWidget* /*player*/) { InvokeBinding(m_end); }

int32_t CGUIBinkVideoLayer::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() == kKeyEscape || e->GetKey() == kKeySpace) {
    InvokeBinding(m_end);
    return 1;
  }
  return CUIScreenLayer::OnKeyUp(e);
}

int32_t CGUIBinkVideoLayer::HandleEvent(CUIEvent* event) {
  // The base class gets the event first; afterwards input counts as handled whatever it returned.
  const int32_t handled = CUIScreenLayer::HandleEvent(event);
  const int32_t kind = event->GetKind();
  const bool input = (kind >= kUIEventKeyDown && kind <= kUIEventKeyRepeat) ||
                     (kind >= kUIEventDoubleLeft && kind <= kUIEventMouseWheel) || kind == kUIEventChar ||
                     kind == kUIEventWmKeyDown;
  return input ? 1 : handled;
}
