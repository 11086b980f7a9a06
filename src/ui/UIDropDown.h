/*
 * Declares the drop-down base and its two kinds. The base keeps the parts, the selection and the
 * delegate; the kinds change how a choice is shown by overriding the selection hooks and then
 * calling the base, which fires the delegate. Child calls are redirected, so callers add and
 * remove entries on the widget itself rather than on its inner list.
 */
#pragma once
// Drop-down lists: an opener button and a list of entries that opens below
// the widget above every layer and closes when an entry is chosen, on a click
// elsewhere or on Escape. The static kind shows the chosen entry's text and
// opens on a click anywhere; the editable kind has an edit box instead.

#include <cstdint>
#include <string>

#include "ui/UIWidget.h"

class CUIButton;
class CUIEdit;
class CUIScrollView;

class CUIDropDown : public CUIWidget {
 public:
  static constexpr const char* kOpenerTexture = ".\\base\\gfx\\ui\\icon\\dropdown_down_btn";
  static constexpr const char* kOpenerDisabledTexture = ".\\base\\gfx\\ui\\icon\\dropdown_down_btn_disabled";

  CUIDropDown();
  CUIDropDown(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIDropDown(CUIWidget* parent, CXmlHandle& element);
  ~CUIDropDown() override;

  void AddChild(CUIWidget* child) override;
  void RemoveChild(CUIWidget* child, int32_t deleteIt) override;
  void RemoveAllChildren(int32_t deleteThem) override;
  void SetEnabled(int32_t enabled) override;
  bool IsPointInside(SUIPoint p) const override;
  CUIWidget* GetWidgetAtPoint(SUIPoint p) override;
  int32_t OnMouseEvent(CUIMouseEvent* e) override;
  int32_t OnKeyboardEvent(CUIKeyboardEvent* e) override;
  // Called with m_selected already set, from a release on an entry and from SetSelectedIndex. An
  // override has to call the base, or the delegate stays silent.
  virtual void OnSelect(CUIWidget* entry);
  virtual void OnClearSelection();

  void SetSelectionDelegate(const CBaseDelegate2<CUIDropDown*, const CUIWidget*>& delegate) {
    delegate.GetBinding(m_selectionDelegate);
  }
  int32_t GetItemCount() const;
  int32_t GetSelectedIndex() const;
  // Returns the index on success and -1 otherwise, so -1 comes back for a cleared selection as
  // well as for a refused index.
  int32_t SetSelectedIndex(int32_t index);
  CUIWidget* GetSelected() const { return m_selected; }
  void SetDropDownHeight(float height);
  float GetDropDownHeight() const;
  void SetListBackgroundColor(uint32_t color);
  void SetListClickState(int32_t state);
  int32_t GetListClickState() const;
  void ToggleList();
  void CloseList();
  bool IsListOpen() const;
  CUIScrollView* GetList() const { return m_list; }
  CUIButton* GetOpenButton() const { return m_openButton; }

 private:
  void BuildParts();
  void ReadDropDownAttributes(CXmlHandle& element);
  void FireSelection(const CUIWidget* entry) {
    InvokeBinding<CUIDropDown*, const CUIWidget*>(m_selectionDelegate, this, entry);
  }

  SBaseDelegateBinding m_selectionDelegate;
  CUIButton* m_openButton = nullptr;
  // Null until BuildParts runs, after the CUIWidget constructor; the child overrides fall back to
  // the base while it is null.
  CUIScrollView* m_list = nullptr;
  // A borrowed entry of the list's content, or null. Code that deletes entries must clear it, or
  // GetSelectedIndex would search for a dead pointer.
  CUIWidget* m_selected = nullptr;
};

class CUIDropDownStatic : public CUIDropDown {
 public:
  CUIDropDownStatic();
  CUIDropDownStatic(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIDropDownStatic(CUIWidget* parent, CXmlHandle& element);
  void OnSelect(CUIWidget* entry) override;
  void OnClearSelection() override;

 private:
  void BindOwnClick();
};

class CUIDropDownEdit : public CUIDropDown {
 public:
  CUIDropDownEdit();
  CUIDropDownEdit(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIDropDownEdit(CUIWidget* parent, CXmlHandle& element);
  void RemoveAllChildren(int32_t deleteThem) override;
  void OnSelect(CUIWidget* entry) override;
  CUIEdit* GetEdit() const { return m_edit; }

 private:
  void BuildEdit();
  CUIEdit* m_edit = nullptr;
};
