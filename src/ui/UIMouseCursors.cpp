/*
 * Loads a named set of cursors from an XML list and passes the chosen one to the display services.
 * The constructor reads the file once; SetCursor then switches by name and ApplyCurrent repeats
 * the last choice. The textures loaded in Read belong to the set until the destructor releases
 * them.
 */
#include "ui/UIMouseCursors.h"

#include <exception>

#include "base/XmlFile.h"
#include "base/XmlHandle.h"

namespace {
constexpr float kCursorCacheTime = 8.0f;
}

CUIMouseCursors::CUIMouseCursors(const std::string& path) {
  try {
    Read(path);
  } catch (const std::exception&) {
    // The cursors read so far stay; without any, the hardware cursor keeps what it had.
  }
}

CUIMouseCursors::~CUIMouseCursors() {
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display) return;
  for (auto& [name, entry] : m_cursors) {
    // Entries read without a display have texture 0 and are skipped.
    if (entry.texture) display->ReleaseTexture(entry.texture);
  }
}

void CUIMouseCursors::Read(const std::string& path) {
  CXmlFile file(path);
  CXmlHandle list(file);
  if (!list.ToElement("MouseCursorList") || !list.GetAttribute("TexturePath", m_texturePath)) return;
  IUIDisplayServices* display = UIGetDisplayServices();
  if (display) display->SetSearchPath(m_texturePath, 1);
  CXmlHandle cursor(list);
  if (!cursor.ToFirstChild()) return;
  do {
    // In a do-while, continue goes on to the ToNext test, so a skipped node does not stall the
    // loop.
    if (!cursor.GetNode() || cursor.IsComment() || cursor.GetName().empty()) continue;
    std::string name;
    SUICursorEntry entry;
    if (!cursor.GetAttribute("name", name) || !cursor.GetAttribute("texture", entry.textureName) ||
        !cursor.GetAttribute("HotSpotX", entry.hotSpotX) || !cursor.GetAttribute("HotSpotY", entry.hotSpotY)) {
      return;  // an incomplete element ends the reading
    }
    // Tested before the texture is loaded, since a second handle would have no entry to release
    // it.
    if (m_cursors.count(name)) continue;  // the first of a name is kept
    if (display) {
      entry.texture = display->LoadTexture(entry.textureName, kCursorCacheTime);
      const SUITextureInfo info = display->GetTextureInfo(entry.texture);
      entry.sourceRect = {0, 0, static_cast<float>(info.width), static_cast<float>(info.height)};
    }
    m_cursors.emplace(name, entry);
  } while (cursor.ToNext());
}

int32_t CUIMouseCursors::SetCursor(const std::string& name) {
  // Nothing is sent to the display for the name already in use; ApplyCurrent is the way to send it
  // again.
  if (name == m_current) return 1;
  auto it = m_cursors.find(name);
  if (it == m_cursors.end()) return 0;
  if (IUIDisplayServices* display = UIGetDisplayServices()) {
    display->SetCursorImage(it->second.texture, it->second.hotSpotX, it->second.hotSpotY);
    display->RestoreCursor();
  }
  // Set even without a display, so that ApplyCurrent can pass the cursor on once there is one.
  m_current = name;
  return 1;
}

void CUIMouseCursors::ApplyCurrent() {
  auto it = m_cursors.find(m_current);
  if (it == m_cursors.end()) return;
  if (IUIDisplayServices* display = UIGetDisplayServices()) {
    display->SetCursorImage(it->second.texture, it->second.hotSpotX, it->second.hotSpotY);
    display->RestoreCursor();
  }
}

bool CUIMouseCursors::GetCurrentCursor(SUICursorEntry& out) const {
  auto it = m_cursors.find(m_current);
  if (it == m_cursors.end()) return false;
  out = it->second;
  return true;
}

void CUIMouseCursors::SetMousePosition(int32_t x, int32_t y) {
  if (x == m_mouseX && y == m_mouseY) return;
  m_mouseX = x;
  m_mouseY = y;
}
