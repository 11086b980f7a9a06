#include "gui/GUILocalization.h"

#include "base/StringConversion.h"
#include "res/ResMain.h"
#include "ui/UIDesktop.h"

namespace {

std::u16string TagNotFound(const std::string& tag) { return u"TAG NOT FOUND: " + AnsiToWide(tag); }

}  // namespace

std::u16string CGUILocalization::GetLocalizedText(const std::string& tag) {
  if (!m_unavailable && (CResMain::HasInstance() || CResMain::LoadAtStartup())) {
    return CResMain::Instance()->GetLocalizedText(tag);
  }
  // The start-up already logged why the database is missing; every text of
  // the interface then shows its tag.
  m_unavailable = true;
  return TagNotFound(tag);
}

std::u16string GetLocalizedText(const std::string& tag) {
  const CUIDesktop* desktop = CUIDesktop::Instance();
  CUILocalization* localization = desktop ? desktop->GetLocalization() : nullptr;
  return localization ? localization->GetLocalizedText(tag) : TagNotFound(tag);
}
