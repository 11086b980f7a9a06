#pragma once
// The two delegates the in-game dialogs bind most: a button's click and a
// dialog's result, each to a member of the binding object.

#include "ui/BaseDelegate.h"
#include "ui/UIDialog.h"

class CUIMouseEvent;
class CUIWidget;

template <class T>
CBaseDelegateImpl2<T, CUIWidget*, const CUIMouseEvent*> GUIClickDelegate(
    T* self, void (T::*handler)(CUIWidget*, const CUIMouseEvent*)) {
  return CBaseDelegateImpl2<T, CUIWidget*, const CUIMouseEvent*>(self, handler);
}

template <class T>
CBaseDelegateImpl2<T, CUIDialog*, EMessageBoxResult> GUIResultDelegate(T* self,
                                                                       void (T::*handler)(CUIDialog*, EMessageBoxResult)) {
  return CBaseDelegateImpl2<T, CUIDialog*, EMessageBoxResult>(self, handler);
}
