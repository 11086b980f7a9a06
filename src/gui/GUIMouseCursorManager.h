#pragma once
// Which named cursor the desktop shows while a game runs: the tools' normal
// cursor, unless the tutorial lays an override over it.

#include <cstdint>
#include <string>

class CBaseStreamInput;
class CBaseStreamOutput;

class CGUIMouseCursorManager {
 public:
  CGUIMouseCursorManager() = default;
  virtual ~CGUIMouseCursorManager();
  CGUIMouseCursorManager(const CGUIMouseCursorManager&) = delete;
  CGUIMouseCursorManager& operator=(const CGUIMouseCursorManager&) = delete;

  void SetCursor(const std::string& name);
  void ShowCursor(int32_t show);
  void SetOverrideActive(int32_t active);
  void SetOverrideCursor(const std::string& name);
  void ShowOverrideCursor(int32_t show);
  void HideCursor();
  void RefreshVisibility();

  // Load throws CBaseStreamException when a name runs past the block.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  const std::string& GetCursorName() const { return m_normalName; }
  const std::string& GetOverrideName() const { return m_overrideName; }
  int32_t IsNormalVisible() const { return m_normalVisible; }
  int32_t IsOverrideVisible() const { return m_overrideVisible; }

 private:
  int32_t m_overrideActive = 0;
  int32_t m_normalVisible = 1;
  int32_t m_overrideVisible = 1;
  std::string m_normalName = "Default_Cursor";
  std::string m_overrideName = "Default_Cursor";
};

// Every cursor name the in-game interface uses, for the cursor file.
extern const char* const kGUICursorNames[];
extern const uint32_t kGUICursorNameCount;
