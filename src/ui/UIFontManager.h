#pragma once
// Loads the bitmap fonts that the settings file defines for the current
// screen resolution and hands them out by name, with a default font per
// resolution and one global default font.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CUIFont;

struct SUIFontEntry {
  int32_t isDefault = 0;  // 1 for a "FontDefault" element
  int32_t width = 0;
  int32_t height = 0;
  std::string name;
  std::string fileName;
  std::shared_ptr<CUIFont> font;
};

class CUIFontManager {
 public:
  static constexpr const char* kSettingsFile = ".\\base\\ui\\fonts\\FontSettings.xml";
  static constexpr const char* kFallbackFont = ".\\base\\ui\\fonts\\system.dft";

  // Reads the settings file; a missing file throws the file system's error.
  explicit CUIFontManager(const std::string& settingsFile = kSettingsFile);
  virtual ~CUIFontManager();
  CUIFontManager(const CUIFontManager&) = delete;
  CUIFontManager& operator=(const CUIFontManager&) = delete;

  // The font, or null after the failed-assertion report.
  static std::unique_ptr<CUIFont> LoadFont(const std::string& fileName);
  // The named font of the current resolution, else its default, else the global default.
  CUIFont* GetFont(const std::string& name) const;
  CUIFont* GetDefaultFont() const;
  CUIFont* GetGlobalDefaultFont() const { return m_globalDefault.get(); }
  const std::vector<SUIFontEntry>& GetEntries() const { return m_entries; }

  // The manager of the running toolkit, or null.
  static CUIFontManager* Instance();
  static void SetInstance(CUIFontManager* manager);

 private:
  CUIFont* Find(int32_t isDefault, const std::string& name) const;

  std::vector<SUIFontEntry> m_entries;
  std::unique_ptr<CUIFont> m_globalDefault;
  // Names asked for that no entry has, each warned about once.
  mutable std::set<std::string> m_unknownNames;
};
