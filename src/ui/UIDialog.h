#pragma once
// The base of dialog windows: a screen layer with one result delegate. The
// key-up of Escape reports Cancel through it; closing is the receiver's
// business.

#include <cstdint>
#include <string>

#include "ui/UIScreenLayer.h"

enum EMessageBoxResult : int32_t {
  kMessageBoxOk = 0,
  kMessageBoxCancel = 1,
  kMessageBoxRetry = 2,
  kMessageBoxYes = 3,
  kMessageBoxNo = 4,
};

class CUIDialog : public CUIScreenLayer {
 public:
  CUIDialog() = default;
  CUIDialog(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
      : CUIScreenLayer(name, text, rect, parent) {}
  CUIDialog(CUIWidget* parent, CXmlHandle& element) : CUIScreenLayer(parent, element) {}

  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  void SetResultDelegate(const CBaseDelegate2<CUIDialog*, EMessageBoxResult>& delegate) {
    delegate.GetBinding(m_resultDelegate);
  }

 protected:
  void FireResult(EMessageBoxResult result) {
    InvokeBinding<CUIDialog*, EMessageBoxResult>(m_resultDelegate, this, result);
  }

 private:
  SBaseDelegateBinding m_resultDelegate;
};
