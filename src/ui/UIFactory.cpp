/*
 * Builds widgets from element names by looking each name up in a list of creator functions. The
 * constructor fills the list with the toolkit's classes, and a derived factory's constructor runs
 * after it, so names added there come later in the list. Lookups scan from the front.
 */
#include "ui/UIFactory.h"

#include "ui/UIButton.h"
#include "ui/UIDialog.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UILabel.h"
#include "ui/UILabelExt.h"
#include "ui/UIListView.h"
#include "ui/UIProgressBar.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScrollView.h"
#include "ui/UISlider.h"
#include "ui/UIVideoPlayers.h"

namespace {

// A constructor has no address to store, so each instantiation supplies a plain function that fits
// UIWidgetCreator.
template <class T>
CUIWidget* Create(CUIWidget* parent, CXmlHandle& element) {
  return new T(parent, element);
}

}  // namespace

CUIFactory::CUIFactory() {
  // The toolkit's 18 classes, in its order.
  RegisterClass("UIBinkPlayer", &Create<CUIBinkPlayer>);
  RegisterClass("UIDShowPlayer", &Create<CUIDShowPlayer>);
  RegisterClass("UIButton", &Create<CUIButton>);
  RegisterClass("UIButtonExt", &Create<CUIButtonExt>);
  RegisterClass("UIDialog", &Create<CUIDialog>);
  RegisterClass("UIDropDown", &Create<CUIDropDown>);
  RegisterClass("UIDropDownEdit", &Create<CUIDropDownEdit>);
  RegisterClass("UIDropDownStatic", &Create<CUIDropDownStatic>);
  RegisterClass("UIEdit", &Create<CUIEdit>);
  RegisterClass("UILabel", &Create<CUILabel>);
  RegisterClass("UILabelExt", &Create<CUILabelExt>);
  RegisterClass("UIListView", &Create<CUIListView>);
  RegisterClass("UIProgressBar", &Create<CUIProgressBar>);
  RegisterClass("UIPushButton", &Create<CUIPushButton>);
  RegisterClass("UIScreenLayer", &Create<CUIScreenLayer>);
  RegisterClass("UIScrollView", &Create<CUIScrollView>);
  RegisterClass("UISlider", &Create<CUISlider>);
  RegisterClass("UIWidget", &Create<CUIWidget>);
}

CUIFactory::~CUIFactory() = default;

void CUIFactory::RegisterClass(const std::string& name, UIWidgetCreator creator) {
  m_classes.push_back({name, creator});
}

// The result points into m_classes, so a later RegisterClass or CopyClasses can leave it dangling.
const CUIFactory::SRegistration* CUIFactory::FindClass(const std::string& name) const {
  for (const SRegistration& r : m_classes) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

CUIWidget* CUIFactory::CreateWidget(const std::string& name, CUIWidget* parent, CXmlHandle& element) const {
  const SRegistration* r = FindClass(name);
  // An unknown name and a registration with a null creator both give null, so callers have to
  // check the result.
  return r && r->creator ? r->creator(parent, element) : nullptr;
}
