#pragma once
// The interface's named mouse cursors, read once from the cursor file: each
// is a texture and a hot spot, and selecting one hands it to the display's
// hardware cursor.

#include <cstdint>
#include <map>
#include <string>

#include "ui/UIDisplayServices.h"
#include "ui/UIRect.h"

struct SUICursorEntry {
  std::string textureName;
  UITextureHandle texture = 0;  // owned
  int32_t hotSpotX = 0;
  int32_t hotSpotY = 0;
  SUIRect sourceRect;  // 0, 0, texture width, texture height
};

class CUIMouseCursors {
 public:
  static constexpr const char* kDefaultFile = ".\\base\\gfx\\ui\\cursor\\MouseCursors.xml";

  // Reads the file; a missing or bad file leaves the set as far as it was filled.
  explicit CUIMouseCursors(const std::string& path);
  virtual ~CUIMouseCursors();
  CUIMouseCursors(const CUIMouseCursors&) = delete;
  CUIMouseCursors& operator=(const CUIMouseCursors&) = delete;

  // 1 when the name is current already or was found and applied; 0 otherwise.
  int32_t SetCursor(const std::string& name);
  // Gives the display the current cursor again.
  virtual void ApplyCurrent();
  bool GetCurrentCursor(SUICursorEntry& out) const;
  const std::string& GetCurrentName() const { return m_current; }
  std::string GetTexturePath() const { return m_texturePath; }
  void SetMousePosition(int32_t x, int32_t y);
  const std::map<std::string, SUICursorEntry>& GetCursors() const { return m_cursors; }

 private:
  void Read(const std::string& path);

  std::map<std::string, SUICursorEntry> m_cursors;
  std::string m_texturePath;
  std::string m_current;
  int32_t m_mouseX = 0;
  int32_t m_mouseY = 0;
};
