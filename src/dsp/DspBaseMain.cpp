/*
 * Holds the device-independent part of the display main: it limits requested settings to what the
 * device supports, counts frames and keeps the table of material handlers. Registration hands back
 * an id, which is needed to unregister, and the destructor destroys the handlers still in the
 * table.
 */
#include "dsp/DspBaseMain.h"

#include <algorithm>

#include "dsp/DspMaterialHandler.h"

bool g_UseShaderModel2 = true;

CDspBaseMain::CDspBaseMain(uint32_t shaderVersionLimit) : m_shaderVersionLimit(shaderVersionLimit) {}

CDspBaseMain::~CDspBaseMain() { DestroyHandlers(); }

void CDspBaseMain::Release() { delete this; }

bool CDspBaseMain::EndFrame() {
  ++m_frameCounter;
  return true;
}

bool CDspBaseMain::ApplySettings(const SDspSettings& request) {
  // Features are masked and levels capped, so a request for quality 3 where 2 is supported enables
  // 2 and returns false. The detail bias is taken as it is and does not affect the result.
  m_enabled.features = m_supported.features & request.features;
  m_enabled.textureDetailBias = request.textureDetailBias;
  m_enabled.qualityLevel = std::min(m_supported.qualityLevel, request.qualityLevel);
  m_enabled.shadowFilterMode = std::min(m_supported.shadowFilterMode, request.shadowFilterMode);
  m_enabled.waterQuality = std::min(m_supported.waterQuality, request.waterQuality);
  return m_enabled.features == request.features && m_enabled.qualityLevel == request.qualityLevel &&
         m_enabled.shadowFilterMode == request.shadowFilterMode && m_enabled.waterQuality == request.waterQuality;
}

bool CDspBaseMain::RegisterHandler(CDspMaterialHandler* handler, int32_t& id) {
  id = m_handlers.Add(handler);
  return id >= 0;
}

void CDspBaseMain::UnregisterHandler(int32_t id) { m_handlers.Remove(id); }

void CDspBaseMain::DestroyHandlers() {
  // A handler's destructor unregisters it, which the iteration allows.
  for (CDspMaterialHandler** h = m_handlers.First(); h; h = m_handlers.Next()) {
    CDspMaterialHandler* handler = *h;
    // Taken out before its destruction, so the table holds no pointer to a dead handler.
    m_handlers.Remove(m_handlers.GetCursor());
    handler->DetachFromDisplay();
    handler->DestroyInstance();
  }
}

bool CDspBaseMain::PresentImage(const uint8_t*, uint32_t, uint32_t, uint32_t) { return false; }
