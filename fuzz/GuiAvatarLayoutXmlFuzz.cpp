// The avatar panel's own layout (the file named by "extern_xml" of a
// GUICreateLoadAvatarWidget) from outside input, seeded with the dev game
// folder's layout whole and without a control the panel needs: a layout
// that lacks a control or has the wrong class for it refuses the panel with
// an error naming it, and the widgets built up to there are freed (the leak
// check sees them); one that has them all builds the panel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "gui/GUIFactory.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIToolkit.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string layout = FuzzDataFile("base/ui/dialogs/pg_avatar_create_load.xml");
  std::string withoutEdit = layout;
  const std::string edit = "\"dlg_create_load_avatar_name_edit\"";
  if (const size_t at = withoutEdit.find(edit); at != std::string::npos) withoutEdit.replace(at, edit.size(), "\"x\"");
  FuzzWriteSeeds(*argc, *argv, {{"dev-data", layout}, {"without-name-edit", withoutEdit}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("GuiAvatarLayoutXmlFuzz");
  // Save folders the panel lists lie below the scratch folder.
  static const bool started = [] {
    setenv("XDG_DOCUMENTS_DIR", scratch.Path().c_str(), 1);
    FuzzQuietLogger("GuiAvatarLayoutXmlFuzz");
    static CGUIFactory factory;
    InitUIToolkit(1024, 768, false, "", nullptr, nullptr, &factory);
    return true;
  }();
  (void)started;
  const std::string layout = (scratch.Path() / "avatar.xml").string();
  FuzzWriteFile(layout, data, size);
  const std::string menu = (scratch.Path() / "menu.xml").string();
  static const bool menuWritten = [&] {
    const std::string text = "<UIScreenLayer name=\"menu\"><GUICreateLoadAvatarWidget name=\"avatar\" width=\"400\" "
                             "height=\"520\" extern_xml=\"" + layout +
                             "\" savedir=\"coop\" playertemplateid=\"46\"/></UIScreenLayer>";
    FuzzWriteFile(menu, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
  }();
  (void)menuWritten;
  CXmlFile file(menu);
  if (!file.IsLoaded()) std::abort();
  CXmlHandle root(file);
  try {
    CUIScreenLayer layer(nullptr, root);
    if (!layer.FindChild("avatar")) std::abort();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
