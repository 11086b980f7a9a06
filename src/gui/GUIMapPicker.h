#pragma once
// The developers' map picker of the debug row: a list of the "*.map" files
// below the game folder's "base/map", one button each, and Cancel. A chosen
// map is handed to the delegate; the dialog then closes either way.

#include <functional>
#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CUIMouseEvent;
class CUIScrollView;

class CGUIMapPicker : public CUIDialog {
 public:
  static constexpr const char* kName = "gui_map_picker";
  static constexpr const char* kMapFolder = "base/map";
  using ChooseFn = std::function<void(const std::string& mapPath)>;

  explicit CGUIMapPicker(ChooseFn choose);
  // Opens the picker modal over the parent.
  static CGUIMapPicker* Open(CUIWidget* parent, ChooseFn choose);

  // The maps below the folder, as "folder/sub/name.map" with '/', sorted
  // without regard to letter case; a missing folder lists none.
  static std::vector<std::string> ListMaps(const std::string& folder);

  const std::vector<std::string>& GetMaps() const { return m_maps; }
  // The button of the i-th map.
  CUIWidget* GetMapButton(size_t i) const { return i < m_buttons.size() ? m_buttons[i] : nullptr; }

 private:
  void Choose(size_t i);
  void OnResult(CUIDialog* dialog, EMessageBoxResult result);

  ChooseFn m_choose;
  std::vector<std::string> m_maps;
  std::vector<CUIWidget*> m_buttons;
  CUIScrollView* m_list = nullptr;
};
