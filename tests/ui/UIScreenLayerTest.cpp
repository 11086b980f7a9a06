#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/UiFakeDisplay.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIScreenLayer.h"

namespace {

// Every widget draws a quad whose colour names it: 0xFF000000 | tag.
CUIWidget* Tagged(CUIWidget* parent, uint32_t tag, const SUIRect& rect) {
  auto* w = new CUIWidget("w" + std::to_string(tag), u"", rect, parent);
  w->SetBackgroundColor(0xFF000000u | tag);
  return w;
}

CUIScreenLayer* Layer(CUIWidget* parent, const SUIRect& rect) {
  auto* l = new CUIScreenLayer("layer", u"", rect, parent);
  l->SetBackgroundColor(0);
  return l;
}

// The tags of the quads drawn in the last frame, in drawing order.
std::vector<uint32_t> DrawnTags(const CUiFakeDisplay& display) {
  std::vector<uint32_t> tags;
  for (const CUiFakeDisplay::SDrawn& d : display.GetDrawn()) {
    if (d.vertexFormat != 0x28001) continue;
    for (size_t q = 0; q + 6 <= d.vertexCount; q += 6) {
      uint32_t color = 0;
      std::memcpy(&color, d.bytes.data() + q * 32 + 12, 4);
      tags.push_back(color & 0xFFFFFF);
    }
  }
  return tags;
}

}  // namespace

TEST(UIScreenLayer, DrawOrderOfLayersCaptureLayersOverlaysAttachedTooltipAndDraggedWidget) {
  CUiTestDesktop ui;
  CUIDesktop& desktop = ui.Desktop();
  CUIScreenLayer* first = Layer(&desktop, {0, 0, 512, 768});
  Tagged(first, 2, {10, 10, 50, 50});
  CUIScreenLayer* capture = Layer(first, {0, 0, 1024, 768});
  Tagged(capture, 4, {10, 10, 50, 50});
  capture->SetInputCapture(1);
  CUIScreenLayer* second = Layer(&desktop, {512, 0, 1024, 768});
  Tagged(second, 3, {10, 10, 50, 50});
  CUIScreenLayer* nested = Layer(second, {0, 0, 100, 100});
  Tagged(nested, 7, {0, 0, 10, 10});
  Tagged(&desktop, 1, {900, 700, 950, 750});
  // A layer inside a hidden widget is never queued.
  CUIWidget* hidden = Tagged(&desktop, 9, {0, 0, 10, 10});
  hidden->SetVisible(0);
  Layer(hidden, {0, 0, 100, 100});
  Tagged(hidden->GetChildren()[0], 10, {0, 0, 5, 5});
  // An overlay inside the narrow first layer, reaching past it: clipped to the screen only.
  CUIWidget* overlay = Tagged(first, 5, {400, 100, 700, 200});
  desktop.AddOverlay(overlay);
  CUIWidget* attached = Tagged(&desktop, 6, {0, 0, 40, 20});
  ui.PointAt(300, 300);
  desktop.AttachToCursor(attached, 0x20 | 2);
  ui.Display().Clear();
  ui.Frame();
  EXPECT_EQ(attached->GetRect(), (SUIRect{280, 290, 320, 310}));  // centred on the pointer

  const std::vector<uint32_t> tags = DrawnTags(ui.Display());
  // The overlay also draws inside its layer (clipped there); then once more, whole, as an overlay.
  const std::vector<uint32_t> expected{1, 6, 2, 5, 3, 7, 4, 5, 6};
  EXPECT_EQ(tags, expected);
  // The overlay's own draw reaches past its layer's right edge (512) to 700.
  float widest = 0;
  for (const CUiFakeDisplay::SDrawn& d : ui.Display().GetDrawn()) {
    if (d.vertexFormat != 0x28001) continue;
    for (size_t q = 0; q + 6 <= d.vertexCount; q += 6) {
      uint32_t color = 0;
      float right = 0;
      std::memcpy(&color, d.bytes.data() + q * 32 + 12, 4);
      std::memcpy(&right, d.bytes.data() + (q + 2) * 32, 4);
      if ((color & 0xFFFFFF) == 5) widest = std::max(widest, (right + 1) * 512);
    }
  }
  EXPECT_FLOAT_EQ(widest, 700);
}
