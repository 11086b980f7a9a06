#pragma once
// The small modal dialog in which the player enters the name that identifies
// him in LAN games, before the LAN session browser opens. It starts with the
// stored online name (else the localized default name), takes at most 20
// characters and none of "&<>€", and reports 0 (OK, only with a name) or 1
// (Cancel) to its result delegate; the opener reads the name and closes it.

#include <string>

#include "ui/UIDialog.h"

class CPGLayoutFile;
class CUIButton;
class CUIEdit;

class CPGDialogLANNickname final : public CUIDialog {
 public:
  static constexpr int32_t kMaxNameLength = 20;

  // Chooses its normal or wide layout itself.
  explicit CPGDialogLANNickname(CUIWidget* parent);
  ~CPGDialogLANNickname() override;

  void GetNickname(std::u16string& out) const;
  CUIEdit* GetNameEdit() const { return m_nameEdit; }
  CUIButton* GetOkButton() const { return m_okButton; }

  void OnNameChanged(CUIEdit* edit, const std::u16string& text);
  void OnNameEntered(CUIEdit* edit, const std::u16string& text);
  void OnOkClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCancelClicked(CUIWidget* sender, const CUIMouseEvent* e);

 private:
  explicit CPGDialogLANNickname(CPGLayoutFile&& layout);

  CUIEdit* m_nameEdit = nullptr;
  CUIButton* m_okButton = nullptr;
};
