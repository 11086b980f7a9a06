/*
 * Loads the fonts listed in a settings file and finds them by name for the current screen
 * resolution. The constructor reads the global default first, then walks the resolution groups and
 * loads only the fonts of the group that matches the screen. A lookup tries the named font, then
 * the resolution's default, then the global default. The manager keeps ownership of the fonts it
 * returns.
 */
#include "ui/UIFontManager.h"

#include <exception>

#include "base/DbgAssert.h"
#include "base/DbgLogger.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIFont.h"
#include "ui/UIToolkit.h"

namespace {

CUIFontManager* g_fontManager = nullptr;

// Loading and lookup both take the resolution from here, so their exact comparisons of width and
// height agree.
void CurrentResolution(int32_t& width, int32_t& height) {
  if (IUIDisplayServices* display = UIGetDisplayServices()) {
    display->GetResolution(width, height);
    return;
  }
  width = static_cast<int32_t>(UIGetScreenScale().screenWidth);
  height = static_cast<int32_t>(UIGetScreenScale().screenHeight);
}

}  // namespace

CUIFontManager* CUIFontManager::Instance() { return g_fontManager; }
void CUIFontManager::SetInstance(CUIFontManager* manager) { g_fontManager = manager; }

// Turns the exceptions of a missing or malformed file into null, so one bad font does not stop the
// rest from loading.
std::unique_ptr<CUIFont> CUIFontManager::LoadFont(const std::string& fileName) {
  try {
    return std::make_unique<CUIFont>(fileName);
  } catch (const std::exception&) {
    BaseAssertMsg(".\\UIFontManager", 214, "", "CUIFontManager::LoadFont() Exception while creating font %s!!!",
                  fileName.c_str());
    return nullptr;
  }
}

CUIFontManager::CUIFontManager(const std::string& settingsFile) {
  CXmlFile file(settingsFile);
  CXmlHandle root(file);
  std::string defaultFile;
  if (root.GetAttribute("Default", defaultFile)) m_globalDefault = LoadFont(defaultFile);
  // This load can fail too, which leaves the global default null; GetFont and GetDefaultFont may
  // then return null.
  if (!m_globalDefault) m_globalDefault = LoadFont(kFallbackFont);

  int32_t screenWidth = 0, screenHeight = 0;
  CurrentResolution(screenWidth, screenHeight);

  CXmlHandle group(root);
  if (!group.ToFirstChild()) return;
  do {
    // In a do-while loop, continue jumps to the condition, so ToNext still moves on to the next
    // group.
    if (group.IsComment() || group.GetName().empty()) continue;
    SUIFontEntry entry;
    float width = 0, height = 0;
    if (!group.GetAttribute("width", width) || !group.GetAttribute("height", height)) continue;
    entry.width = static_cast<int32_t>(width);
    entry.height = static_cast<int32_t>(height);
    CXmlHandle element(group);
    if (!element.ToFirstChild()) continue;
    do {
      if (element.IsComment()) continue;
      // The entry carries over from the group's previous element, so a
      // "FontDefault" without a name keeps the last name (lookups ignore it).
      entry.isDefault = element.GetName() == "FontDefault" ? 1 : 0;
      if (!element.GetAttribute("name", entry.name) && !entry.isDefault) continue;
      // Without the reset, an element that names no file would be stored with the previous
      // element's font.
      entry.font.reset();
      if (element.GetAttribute("filename", entry.fileName) && entry.width == screenWidth &&
          entry.height == screenHeight) {
        entry.font = LoadFont(entry.fileName);
      }
      if (!entry.font) continue;
      float size = 0;
      // An element without a size keeps the size from the font file; the 0 derives the line height
      // from the file's factor.
      if (element.GetAttribute("size", size)) entry.font->SetSize(size, 0);
      m_entries.push_back(entry);
    } while (element.ToNext());
  } while (group.ToNext());
}

CUIFontManager::~CUIFontManager() {
  // Destroying a manager that is not the registered one leaves the registered one in place.
  if (g_fontManager == this) g_fontManager = nullptr;
}

CUIFont* CUIFontManager::Find(int32_t isDefault, const std::string& name) const {
  int32_t width = 0, height = 0;
  CurrentResolution(width, height);
  for (const SUIFontEntry& e : m_entries) {
    if (e.isDefault != isDefault || e.width != width || e.height != height) continue;
    // A default lookup ignores the name and takes the first default entry for the resolution.
    if (isDefault || e.name == name) return e.font.get();
  }
  return nullptr;
}

CUIFont* CUIFontManager::GetFont(const std::string& name) const {
  if (CUIFont* font = Find(0, name)) return font;
  // insert reports true only for a name not seen before, so each unknown name is logged once
  // however often it is requested. An empty name gets the default without a warning.
  if (!name.empty() && m_unknownNames.insert(name).second) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "UI", "Unknown font \"%s\": the default font stands in.",
                                         name.c_str());
  }
  if (CUIFont* font = Find(1, "")) return font;
  return m_globalDefault.get();
}

CUIFont* CUIFontManager::GetDefaultFont() const {
  if (CUIFont* font = Find(1, "")) return font;
  return m_globalDefault.get();
}
