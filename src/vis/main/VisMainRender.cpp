// The visual main's lighting operations, which the render state carries.
#include "vis/main/VisMain.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderState.h"

// Like the other lighting operations here, this does nothing while there is no render state, so
// callers need not check m_render before they call it.
void CVisMain::ReloadLightingConfiguration() {
  if (m_render) m_render->ReloadLightingConfiguration();
}

void CVisMain::ApplyLighting() {
  if (m_render) m_render->ApplyLighting();
}

void CVisMain::ResetTerrainAndLighting() {
  if (m_render) m_render->ResetTerrainAndLighting();
}

void CVisMain::UpdateSunAndMoon(float dayTime) {
  if (m_render) m_render->GetLighting().UpdateSunAndMoon(dayTime);
}
