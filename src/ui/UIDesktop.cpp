#include "ui/UIDesktop.h"

namespace {
CUIDesktop* g_desktop = nullptr;
}

CUIDesktop::CUIDesktop() { g_desktop = this; }

CUIDesktop::~CUIDesktop() {
  if (g_desktop == this) g_desktop = nullptr;
}

CUIDesktop* CUIDesktop::Instance() { return g_desktop; }
