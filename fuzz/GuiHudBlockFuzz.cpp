// The detail view's and the minimap's blocks of the interface state, read
// from arbitrary bytes into panels built from the dev game folder's layouts
// (first byte: bit 0 clear the detail view, set the minimap; bit 1 the
// wide-screen twin). A bad block must end in an exception that leaves the
// panel as it was, never a crash; what was taken can be written again.
// Seeds: fuzz/seeds/GuiHudBlockFuzz (an open and a closed block of each).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "FuzzQuietLogger.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIFactory.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUIVisualWorld.h"
#include "ui/UIDesktop.h"
#include "ui/UIToolkit.h"

namespace {

template <class Panel>
void LoadAndSave(Panel& panel, CBaseMemoryStreamInput& in) {
  try {
    panel.Load(in);
    CBaseMemoryStreamOutput out;
    panel.Save(out);
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzQuietLogger("GuiHudBlockFuzz");
  // The layouts are read below the dev game folder's sources, as they stand.
  static const bool started = [] {
    if (::chdir(MB2_FUZZ_DATA_DIR) != 0) std::abort();
    InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
    CUIDesktop::Instance()->GetFactory().CopyClasses(CGUIFactory());
    return true;
  }();
  (void)started;
  const bool wide = (data[0] & 2) != 0;
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  CGUIPanelSlider slider;
  if ((data[0] & 1) == 0) {
    CGUIDetailView view(nullptr, &slider, nullptr, nullptr, wide);
    LoadAndSave(view, in);
  } else {
    CGUINullVisualWorld world;
    CGUIMiniMap map(&slider, nullptr, nullptr, &world, wide);
    LoadAndSave(map, in);
  }
  return 0;
}
