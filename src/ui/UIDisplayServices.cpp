/*
 * Keeps one borrowed services pointer for the program, null until set.
 */
#include "ui/UIDisplayServices.h"

namespace {
IUIDisplayServices* g_services = nullptr;
}

void UISetDisplayServices(IUIDisplayServices* services) { g_services = services; }
IUIDisplayServices* UIGetDisplayServices() { return g_services; }
