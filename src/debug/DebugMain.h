#pragma once
// The developers' on-screen overlay of a running game: a list of debug pages,
// one of them shown at a time over the 3D view, with text at screen points,
// labels at world points and boxes in the world. Any part of the display side
// registers a page with a callback that is called with the view while the
// overlay is drawn. Main thread only; it reads the game and never writes it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "ui/UIBatchRenderer.h"

class CDrwNode;
class CDspDebugMesh;
class CGeoMesh;
class CDspView;
class CUIFont;
class CVisDebugLines;
class CVisScene;

// A text as the overlay queued it: what the frame's batch put on screen.
struct SDebugPrintedText {
  std::string text;
  float x = 0.0f;
  float y = 0.0f;
  uint32_t colour = 0;
};

class CDebugMain : public CConfigListener {
 public:
  using Page = std::function<void(CDspView*)>;
  static constexpr const char* kSection = "DebugMain";
  static constexpr const char* kFontPath = "base\\ui\\fonts\\system.dft";
  static constexpr uint32_t kColours[3] = {0xFFFFFFFFu, 0xFF000000u, 0xFFFF32FFu};

  // The scene whose quadtree CollectVisible asks (may be null: nothing is
  // visible). Reads the shown page and value from the configuration.
  explicit CDebugMain(CVisScene* scene);
  ~CDebugMain() override;
  CDebugMain(const CDebugMain&) = delete;
  CDebugMain& operator=(const CDebugMain&) = delete;

  // ---- Pages ----
  // Ids count from 1 and are never reused while the overlay lives; pages
  // keep ascending id order, which is their position order.
  uint32_t AddDebugPage(Page page);
  void RemoveDebugPage(uint32_t id);
  size_t GetPageCount() const { return m_pages.size(); }
  void NextPage();
  void PreviousPage();
  virtual void NextValue();
  virtual void PreviousValue();
  void CycleColour();
  int32_t GetPosition() const { return m_position; }
  int32_t GetValue() const { return m_value; }
  uint32_t GetColour() const { return kColours[m_colourIndex]; }
  void SetTextOffset(float x, float y) {
    m_textOffset[0] = x;
    m_textOffset[1] = y;
  }
  float GetTextOffsetX() const { return m_textOffset[0]; }
  float GetTextOffsetY() const { return m_textOffset[1]; }

  // ---- Output ----
  void PrintText(CDspView* view, const std::string& text, float x, float y, bool addOffset);
  // Two decimals, or a whole number without them.
  void PrintNumber(CDspView* view, float value, float x, float y, bool addOffset);
  static std::string FormatNumber(float value);
  // Drawn a frame later: a "+" at the point and the text 10 pixels above it.
  void AddWorldText(const std::string& text, const CGeoVector3& position);
  // Projects through the view's camera into pixels (y downwards); false for a
  // point on or behind the eye plane (w <= 0), which has no screen place.
  static bool WorldToScreen(const CDspView* view, const CGeoVector3& point, float& x, float& y);
  // The box's twelve edges in the current colour, under the transform.
  void DrawBox(const CGeoBox& box, const CGeoTransform& transform);
  // The same in an ARGB colour of its own (the locators' axes).
  void DrawBox(const CGeoBox& box, const CGeoTransform& transform, uint32_t colour);
  // A collision mesh's triangles under the transform, shaded by the debug
  // material; triangles past the debug mesh's room are left out.
  void DrawGeometry(const CGeoMesh& mesh, const CGeoTransform& transform);
  // The scene's drawables in the view's frustum, cut at 4000 m.
  std::vector<CDrwNode*> CollectVisible(const CDspView* view) const;

  // ---- Drawing ----
  // Draws the shown page into the view (a pass of its own) with the text
  // queued before; the view declining the pass draws nothing.
  void Render(CDspView* view);
  // The texts the last Render put on screen, in queue order.
  const std::vector<SDebugPrintedText>& GetDrawnTexts() const { return m_drawn; }
  // The edges the last Render drew.
  uint32_t GetDrawnBoxEdges() const { return m_drawnEdges; }
  // The collision triangles the last Render drew.
  uint32_t GetDrawnTriangles() const { return m_drawnTriangles; }

  CVisScene* GetScene() const { return m_scene; }

 protected:
  // Stores the value index in the configuration.
  void StoreValue();
  void SetPosition(int32_t position) { m_position = position; }
  void SetValue(int32_t value) { m_value = value; }

 private:
  void DrawString(CDspView* view, const std::string& text, float x, float y);
  void StorePosition();

  struct SWorldText {
    std::string text;
    CGeoVector3 position;
  };
  std::vector<SWorldText> m_worldTexts;
  CUIBatchRenderer m_batches;
  std::unique_ptr<CUIFont> m_font;  // null when the debug font is missing: texts are kept, not drawn
  std::map<uint32_t, Page> m_pages;
  int32_t m_position = 0;
  int32_t m_value = 0;
  uint32_t m_colourIndex = 0;
  // Lines per ARGB colour, drawn and emptied by each Render.
  std::map<uint32_t, std::unique_ptr<CVisDebugLines>> m_lines;
  uint32_t m_queuedEdges = 0;
  uint32_t m_drawnEdges = 0;
  std::unique_ptr<CDspDebugMesh> m_geometry;  // made on the first collision mesh
  uint32_t m_drawnTriangles = 0;
  float m_textOffset[2] = {0.0f, 0.0f};
  uint32_t m_lastPageId = 0;
  CVisScene* m_scene;
  std::vector<SDebugPrintedText> m_queued;
  std::vector<SDebugPrintedText> m_drawn;
};

// The running game's overlay (null for none).
void SetDebugMain(CDebugMain* overlay);
// Deletes the overlay behind the pointer, if any, and empties it.
void DestroyDebugMain();
