/*
 * Keeps a widget subtree's drawing apart from its parent's. Render only registers the layer with
 * the desktop; RenderBatches then walks the tree into the layer's own batches, resets the camera
 * and draws them. The modal and capture setters pass the layer to the desktop's lists and do
 * without them when no desktop exists.
 */
#include "ui/UIScreenLayer.h"

#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"

CUIScreenLayer::CUIScreenLayer() : m_batches(std::make_unique<CUIBatchRenderer>()) {}

CUIScreenLayer::CUIScreenLayer(const std::string& name, const std::u16string& text, const SUIRect& rect,
                               CUIWidget* parent)
    : CUIWidget(name, text, rect, parent), m_batches(std::make_unique<CUIBatchRenderer>()) {}

CUIScreenLayer::CUIScreenLayer(CUIWidget* parent, CXmlHandle& element)
    : CUIWidget(parent, element), m_batches(std::make_unique<CUIBatchRenderer>()) {}

// A capturing layer leaves the desktop's list before it dies, or the list would keep a dangling
// pointer. The desktop is a layer too and must not call itself here.
CUIScreenLayer::~CUIScreenLayer() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (m_inputCapture && desktop && desktop != this) desktop->RemoveInputCapture(this);
}

void CUIScreenLayer::Render(CUIBatchRenderer& /*batches*/, CDspView* /*view*/, const SUIRect& /*clip*/,
                            int32_t /*drawWhileDragged*/) {
  if (!IsVisible()) return;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->AddToDrawList(this, m_inputCapture != 0);
}

void CUIScreenLayer::RenderBatches(CDspView* view) {
  CUIWidget::Render(*m_batches, view, GetAbsoluteRect(), 0);
  IUIDrawSurface* surface = UIGetDrawSurface();
  if (surface) surface->ResetCamera(view);
  m_batches->Render(view, nullptr, true);
}

void CUIScreenLayer::SetModal(int32_t flag) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (flag) {
    if (IUIDrawSurface* surface = UIGetDrawSurface()) surface->ReleaseCursorClip();
    if (desktop) desktop->PushModalLayer(this);
    SetModalFlag(1);
  } else {
    if (desktop) desktop->RemoveModalLayer(this);
    SetModalFlag(0);
  }
}

void CUIScreenLayer::SetInputCapture(int32_t flag) {
  // Compares truth values, so going from 1 to 2 changes nothing and the layer is not added twice.
  if ((flag != 0) == (m_inputCapture != 0)) return;
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (desktop) {
    if (flag) desktop->AddInputCapture(this);
    else desktop->RemoveInputCapture(this);
  }
  m_inputCapture = flag;
}
