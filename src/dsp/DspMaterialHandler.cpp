/*
 * Registration fills in the id that destruction hands back; an id still at -1 means there is
 * nothing to unregister.
 */
#include "dsp/DspMaterialHandler.h"

#include "dsp/DspBaseMain.h"

CDspMaterialHandler::CDspMaterialHandler(std::string name) : m_name(std::move(name)) {
  if (CDspBaseMain* main = GetDisplayDriver()) main->RegisterHandler(this, m_id);
}

CDspMaterialHandler::~CDspMaterialHandler() {
  if (m_id < 0) return;
  if (CDspBaseMain* main = GetDisplayDriver()) main->UnregisterHandler(m_id);
}
