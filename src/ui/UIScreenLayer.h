#pragma once
// A widget that draws everything inside it into its own batches, clipped to
// its rectangle, with one draw call per batch. Menus, dialogs, in-game panels
// and the desktop are screen layers. A layer can be modal (the desktop's
// modal list) and capture input (seen first, drawn last).

#include <memory>

#include "ui/UIWidget.h"

class CUIScreenLayer : public CUIWidget {
 public:
  CUIScreenLayer();
  CUIScreenLayer(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIScreenLayer(CUIWidget* parent, CXmlHandle& element);
  ~CUIScreenLayer() override;

  void Update() override { CUIWidget::Update(); }
  // A layer does not draw into its parent's batches: it queues itself for the
  // desktop's drawing pass.
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;
  // Draws the layer's own tree into its batches and the batches to the view.
  virtual void RenderBatches(CDspView* view);

  void SetModal(int32_t flag);
  void SetInputCapture(int32_t flag);
  CUIBatchRenderer& GetBatches() { return *m_batches; }

 private:
  int32_t m_inputCapture = 0;
  std::unique_ptr<CUIBatchRenderer> m_batches;
};
