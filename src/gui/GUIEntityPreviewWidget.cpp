#include "gui/GUIEntityPreviewWidget.h"

CGUIEntityPreviewWidget::CGUIEntityPreviewWidget(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {}

CGUIEntityPreviewWidget::CGUIEntityPreviewWidget(const std::string& name, const SUIRect& rect, CUIWidget* parent)
    : CUIWidget(name, u"", rect, parent) {}

void CGUIEntityPreviewWidget::SetFigure(const CRPGData* party, uint8_t flag) {
  m_party = party;
  m_flag = flag;
  ++m_figureCount;
}

void CGUIEntityPreviewWidget::StopFigure() { m_party = nullptr; }
