#include "pg/PGMain.h"

#include "platform/Window.h"
#include "ui/UIDesktop.h"

CPGMain::CPGMain(const std::string& commandLine, uint32_t restarted)
    : m_commandLine(commandLine), m_restarted(restarted) {}

CPGMain::~CPGMain() = default;

void CPGMain::Update() { ++m_updates; }

void CPGMain::Render() {}

int CPGMain::OnWindowMessage(uint32_t message, plat::WParam /*wParam*/, plat::LParam /*lParam*/) {
  if (!CUIDesktop::Instance()) return 0;
  if (message == plat::WM_SETCURSOR) {
    // The desktop draws its own cursor.
    plat::SetCursor(plat::ECursor::None);
    return 1;
  }
  return 0;
}

void CPGMain::OnActivate(bool /*active*/) {}
