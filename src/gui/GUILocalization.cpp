#include "gui/GUILocalization.h"

#include "base/StringConversion.h"
#include "res/ResMain.h"
#include "ui/UIDesktop.h"

namespace {

std::u16string TagNotFound(const std::string& tag) { return u"TAG NOT FOUND: " + AnsiToWide(tag); }

}  // namespace

std::u16string CGUILocalization::GetLocalizedText(const std::string& tag) {
  // The start-up loads the database (and logs once why it could not): a
  // lookup never loads it, so a damaged one is not read again for every text.
  if (CResMain::HasInstance()) return CResMain::Instance()->GetLocalizedText(tag);
  return TagNotFound(tag);
}

std::u16string GetLocalizedText(const std::string& tag) {
  const CUIDesktop* desktop = CUIDesktop::Instance();
  CUILocalization* localization = desktop ? desktop->GetLocalization() : nullptr;
  return localization ? localization->GetLocalizedText(tag) : TagNotFound(tag);
}
