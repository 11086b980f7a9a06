/*
 * Draws debug pages, texts, boxes and collision triangles over a 3D view, one page at a time.
 * Callers queue output before or during a page: texts go to a batch, boxes to one line list per
 * colour, triangles to a single debug mesh. Render opens its own scene, runs the shown page, which
 * may queue more, and then draws what has gathered. World labels are projected last, so they join
 * the batch of the next frame. The shown page position and value are kept in the configuration,
 * and a global pointer holds the current overlay.
 */
#include "debug/DebugMain.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "dsp/DspDebugMesh.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspView.h"
#include "geo/GeoCamera.h"
#include "geo/GeoMesh.h"
#include "geo/TrnQuadTree.h"
#include "ui/UIFont.h"
#include "vis/render/VisDebugDraw.h"
#include "vis/scene/VisScene.h"

namespace {
// SetDebugMain only stores this pointer; DestroyDebugMain deletes through it, so the overlay must
// come from new. The destructor clears it when the overlay is deleted some other way.
CDebugMain* g_debugMain = nullptr;
// The pass code of the overlay's own scene on the frame's view.
constexpr uint32_t kOverlayPass = 1;
constexpr float kCollectDepth = 4000.0f;
}  // namespace

void SetDebugMain(CDebugMain* overlay) { g_debugMain = overlay; }
void DestroyDebugMain() {
  CDebugMain* overlay = g_debugMain;
  // Emptied before the delete, so that code run by the destructors does not find a half-destroyed
  // overlay here.
  g_debugMain = nullptr;
  delete overlay;
}

CDebugMain::CDebugMain(CVisScene* scene) : m_scene(scene) {
  try {
    m_font = std::make_unique<CUIFont>(kFontPath);
    m_font->SetSize(16.0f, 0.0f);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "Debug", "CDebugMain: no debug font (%s); texts are not drawn",
                                         e.what());
    // SetSize may be the call that threw, after the font was made. The reset drops that font, so
    // the null test in DrawString covers both failures.
    m_font.reset();
  }
  CConfig* config = CConfig::Instance();
  // No page is registered yet, so the stored position cannot be checked here; Render sets it to 0
  // if it lies past the last page.
  m_position = int32_t(config->GetUInt(kSection, "OptionFunctionIndex", 0));
  m_value = int32_t(config->GetUInt(kSection, "OptionValueIndex", 0));
}

CDebugMain::~CDebugMain() {
  m_pages.clear();
  m_worldTexts.clear();
  if (g_debugMain == this) g_debugMain = nullptr;
}

uint32_t CDebugMain::AddDebugPage(Page page) {
  m_pages[++m_lastPageId] = std::move(page);
  return m_lastPageId;
}

void CDebugMain::RemoveDebugPage(uint32_t id) {
  // The position is compared with the id itself, as the keys have always done.
  if (m_position == int32_t(id)) --m_position;
  m_pages.erase(id);
}

void CDebugMain::StorePosition() { CConfig::Instance()->SetUInt(kSection, "OptionFunctionIndex", uint32_t(m_position)); }
void CDebugMain::StoreValue() { CConfig::Instance()->SetUInt(kSection, "OptionValueIndex", uint32_t(m_value)); }

void CDebugMain::NextPage() {
  if (m_pages.empty()) return;
  m_value = 0;
  // The modulo wraps from the last page to the first: with 14 pages, 13 becomes 0. The early
  // return keeps it from dividing by zero.
  m_position = (m_position + 1) % int32_t(m_pages.size());
  StorePosition();
}

void CDebugMain::PreviousPage() {
  if (m_pages.empty()) return;
  if (--m_position < 0) m_position = int32_t(m_pages.size()) - 1;
  StorePosition();
}

// The base class only saves the value. An override has to call SetValue first and this method
// afterwards, or the old value is stored.
void CDebugMain::NextValue() { StoreValue(); }
void CDebugMain::PreviousValue() { StoreValue(); }

void CDebugMain::CycleColour() { m_colourIndex = (m_colourIndex + 1) % 3; }

void CDebugMain::PrintText(CDspView* view, const std::string& text, float x, float y, bool addOffset) {
  if (addOffset) {
    x += m_textOffset[0];
    y += m_textOffset[1];
  }
  DrawString(view, text, x, y);
}

std::string CDebugMain::FormatNumber(float value) {
  char buffer[64];
  // The bound keeps the cast inside the range of long long. Infinities fail it and NaN fails the
  // first test, so both take the "%.2f" branch. 3.0 gives "3" and 2.5 gives "2.50".
  if (std::trunc(value) == value && std::fabs(value) < 9.0e18f)
    std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(value));
  else
    std::snprintf(buffer, sizeof(buffer), "%.2f", double(value));
  return buffer;
}

void CDebugMain::PrintNumber(CDspView* view, float value, float x, float y, bool addOffset) {
  PrintText(view, FormatNumber(value), x, y, addOffset);
}

void CDebugMain::AddWorldText(const std::string& text, const CGeoVector3& position) {
  m_worldTexts.push_back({text, position});
}

bool CDebugMain::WorldToScreen(const CDspView* view, const CGeoVector3& p, float& x, float& y) {
  if (!view) return false;
  const CGeoMatrix44& m = view->GetCamera().GetViewProjection();
  float h[4];
  // Row vector times matrix: the translation sits in row 3, and h[3] is the w that the perspective
  // divide uses.
  for (int k = 0; k < 4; ++k) h[k] = p.x * m.m[0][k] + p.y * m.m[1][k] + p.z * m.m[2][k] + m.m[3][k];
  // A point on or behind the eye plane would divide by zero or mirror.
  if (!(h[3] > 0.0f)) return false;
  const float width = float(view->GetTargetWidth()), height = float(view->GetTargetHeight());
  // Maps -1..1 to 0..width, and y the other way round because pixels count downwards. At 1920
  // pixels, 0 lands on 960. Points beside the screen still return true, with coordinates outside
  // the target.
  x = (h[0] / h[3] + 1.0f) * width * 0.5f;
  y = (1.0f - h[1] / h[3]) * height * 0.5f;
  return true;
}

void CDebugMain::DrawBox(const CGeoBox& box, const CGeoTransform& t) { DrawBox(box, t, kColours[m_colourIndex]); }

void CDebugMain::DrawBox(const CGeoBox& box, const CGeoTransform& t, uint32_t c) {
  std::unique_ptr<CVisDebugLines>& lines = m_lines[c];
  if (!lines) {
    const float rgb[3] = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f};
    lines = std::make_unique<CVisDebugLines>(rgb);
  }
  CGeoVector3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose max over min: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
    // 101) is max x, min y, max z. Each pair in kEdges differs in exactly one bit.
    const CGeoVector3 local((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                            (i & 4) ? box.max.z : box.min.z);
    corner[i] = t.TransformPoint(local);
  }
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) lines->AddLine(corner[e[0]], corner[e[1]]);
  m_queuedEdges += 12;
}

void CDebugMain::DrawGeometry(const CGeoMesh& mesh, const CGeoTransform& t) {
  if (!m_geometry) m_geometry = std::make_unique<CDspDebugMesh>();
  const CBaseArray<uint16_t>& indices = mesh.GetIndices();
  const CBaseArray<SGeoMeshVertex>& vertices = mesh.GetVertices();
  for (uint32_t i = 0; i + 2 < indices.GetCount(); i += 3) {
    CGeoVector3 p[3];
    bool inside = true;
    for (uint32_t k = 0; k < 3; ++k) {
      // Meshes from files are checked on reading, meshes made in code are not.
      if (indices[i + k] >= vertices.GetCount()) {
        inside = false;
        break;
      }
      const SGeoMeshVertex& v = vertices[indices[i + k]];
      p[k] = t.TransformPoint(CGeoVector3(v.x, v.y, v.z));
    }
    if (!inside) continue;
    const CGeoVector3 n = (p[1] - p[0]).Cross(p[2] - p[0]);
    const float length = n.Length();
    SDspDebugVertex triangle[3];
    for (uint32_t k = 0; k < 3; ++k) {
      triangle[k].position[0] = p[k].x;
      triangle[k].position[1] = p[k].y;
      triangle[k].position[2] = p[k].z;
      // A degenerate triangle has a cross product of length zero, so it keeps the normal it
      // started with instead of being divided by zero.
      if (length > 0.0f) {
        triangle[k].normal[0] = n.x / length;
        triangle[k].normal[1] = n.y / length;
        triangle[k].normal[2] = n.z / length;
      }
    }
    if (!m_geometry->AddTriangle(triangle)) return;
  }
}

std::vector<CDrwNode*> CDebugMain::CollectVisible(const CDspView* view) const {
  std::vector<CDrwNode*> out;
  if (!view || !m_scene) return out;
  // A copy, so that scaling the depth leaves the view's own camera as it is.
  CGeoCamera camera = view->GetCamera();
  camera.ScaleDepth(kCollectDepth);
  m_scene->GetTree().CollectVisible(camera, 1, 0, 0, 1u, out);
  return out;
}

void CDebugMain::DrawString(CDspView* view, const std::string& text, float x, float y) {
  const uint32_t colour = kColours[m_colourIndex];
  // Recorded even without a font or view, so GetDrawnTexts still reports the text. The colour is
  // fixed here; a later CycleColour does not change it.
  m_queued.push_back({text, x, y, colour});
  if (m_font && view) m_font->DrawText(m_batches, view, 0, Utf8ToWide(text), 0, colour, x, y, nullptr);
}

void CDebugMain::Render(CDspView* view) {
  if (!view || !view->BeginScene(kOverlayPass)) return;
  if (m_position >= int32_t(m_pages.size())) m_position = 0;
  if (!m_pages.empty() && m_position >= 0) {
    auto it = m_pages.begin();
    std::advance(it, m_position);
    // Copied: a page may remove pages while it draws.
    const Page page = it->second;
    if (page) page(view);
  }
  SDspDrawParams params;
  m_batches.Render(view, &params, true);
  // The swap hands this frame's texts to GetDrawnTexts; the clear then drops the previous frame's,
  // which came back in exchange.
  m_drawn.swap(m_queued);
  m_queued.clear();
  m_drawnEdges = m_queuedEdges;
  m_queuedEdges = 0;
  for (auto& [colour, lines] : m_lines) {
    lines->Draw(*view, params);
    lines->Clear();
  }
  m_drawnTriangles = 0;
  if (m_geometry && m_geometry->GetTriangleVertexCount() > 0) {
    m_drawnTriangles = m_geometry->GetTriangleVertexCount() / 3;
    // DrawGeometry has already transformed the vertices, so the world transform must be the
    // identity or it would be applied twice.
    view->SetWorldTransform(CGeoTransform());
    m_geometry->Render(view, &params, &m_geometry->GetMaterial(), nullptr, 0);
    m_geometry->Clear();
  }
  // The batch has already been rendered, so these strings wait in it for the next Render, at
  // places computed with this frame's camera. The list is then emptied: a label that should stay
  // must be added again each frame.
  for (const SWorldText& w : m_worldTexts) {
    float x = 0.0f, y = 0.0f;
    if (!WorldToScreen(view, w.position, x, y)) continue;
    DrawString(view, "+", x, y);
    DrawString(view, w.text, x, y - 10.0f);
  }
  m_worldTexts.clear();
  view->EndScene();
}
