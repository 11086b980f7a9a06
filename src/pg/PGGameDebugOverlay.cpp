/*
 * Passes the interface's overlay calls on to the debug main it owns; without one they do nothing.
 * Drawing is switched by installing or clearing a callback on the render state, so the visual
 * main's frame draws the overlay with no call from here.
 */
#include "pg/PGGameDebugOverlay.h"

#include "debug/DebugMythbinder2Main.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisRenderState.h"

CPGGameDebugOverlay::CPGGameDebugOverlay(CVisMain& vis) : m_vis(vis), m_overlay(CreateDebugMain(&vis)) {}

CPGGameDebugOverlay::~CPGGameDebugOverlay() {
  // The callback holds a bare pointer to the debug main, so it is cleared before that object is
  // destroyed.
  if (m_shown) {
    if (CVisRenderState* render = m_vis.GetRenderState()) render->SetDebugOverlay({});
  }
  m_overlay.reset();  // empties the overlay pointer when it is this one
}

void CPGGameDebugOverlay::ToggleShown() {
  CVisRenderState* render = m_vis.GetRenderState();
  if (!render || !m_overlay) return;
  m_shown = !m_shown;
  if (m_shown) {
    CDebugMythbinder2Main* overlay = m_overlay.get();
    render->SetDebugOverlay([overlay](CDspView& view) { overlay->Render(&view); });
  } else {
    render->SetDebugOverlay({});
  }
}

void CPGGameDebugOverlay::SetTextOffset(float x, float y) {
  if (m_overlay) m_overlay->SetTextOffset(x, y);
}
void CPGGameDebugOverlay::NextPage() {
  if (m_overlay) m_overlay->NextPage();
}
void CPGGameDebugOverlay::PreviousPage() {
  if (m_overlay) m_overlay->PreviousPage();
}
void CPGGameDebugOverlay::NextValue() {
  if (m_overlay) m_overlay->NextValue();
}
void CPGGameDebugOverlay::PreviousValue() {
  if (m_overlay) m_overlay->PreviousValue();
}
void CPGGameDebugOverlay::CycleColour() {
  if (m_overlay) m_overlay->CycleColour();
}
// Returns 0 when no page was made, and RemovePage ignores 0, so a caller can hand back the result
// unchecked. The text function runs anew at each drawing of the page, so whatever it captures must
// live until the page is removed.
uint32_t CPGGameDebugOverlay::AddTextPage(std::function<std::string()> text) {
  if (!m_overlay || !text) return 0;
  CDebugMythbinder2Main* overlay = m_overlay.get();
  return overlay->AddDebugPage([overlay, text = std::move(text)](CDspView* view) {
    overlay->PrintText(view, text(), 0.0f, 0.0f, true);
  });
}

void CPGGameDebugOverlay::RemovePage(uint32_t id) {
  if (m_overlay && id != 0) m_overlay->RemoveDebugPage(id);
}

void CPGGameDebugOverlay::ShowScript(const std::string& name) {
  if (m_overlay) m_overlay->ShowScript(name);
}
