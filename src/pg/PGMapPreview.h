#pragma once
// The minimap label of a menu or room that shows a map before the game: the
// picture beside the map when asked for and present, else the preview stored
// in the map's description, else the placeholder. A stored preview becomes a
// texture of its own, which this object releases when it shows another map
// or goes.

#include <cstdint>
#include <string>

class CUIWidget;

class CPGMapPreview {
 public:
  CPGMapPreview() = default;
  CPGMapPreview(const CPGMapPreview&) = delete;
  CPGMapPreview& operator=(const CPGMapPreview&) = delete;
  ~CPGMapPreview();

  // `lookForPicture`: whether "UI\minimappregame.jpg" in the folder named
  // after the map beside it is tried first (the cooperative rooms show only
  // the stored preview).
  // Returns the file the label shows: the picture or the placeholder; empty
  // for the stored preview.
  std::string Show(CUIWidget& label, const std::string& folder, const std::string& mapFile, bool lookForPicture);
  // The same for a map given by its whole path.
  std::string ShowPath(CUIWidget& label, const std::string& mapPath, bool lookForPicture);

 private:
  void Release();

  CUIWidget* m_label = nullptr;
  uint32_t m_texture = 0;
};
