/*
 * Keeps two layers of cursor state, a normal one and an override, each with a name and a visible
 * flag, and passes the active layer on to the desktop. A setter stores its value first and reaches
 * the desktop only while its own layer is active. Tools can thus go on naming cursors under an
 * override, and the latest name appears when it ends. Without a desktop instance the values are
 * still stored.
 */
#include "gui/GUIMouseCursorManager.h"

#include "base/BaseStream.h"
#include "ui/UIDesktop.h"

const char* const kGUICursorNames[] = {
    "Default_Cursor",          "Active_Cursor",
    "Scroll_Cursor",           "Rotate_Cursor",
    "Waypoint_Cursor",         "Waypoint_Crusade_Cursor",
    "Waypoint_Scout_Cursor",   "Waypoint_Patrol_Cursor",
    "CastSpell_Enabled_Enemy_Cursor", "CastSpell_Enabled_Friendly_Cursor",
    "CastSpell_Disabled_Cursor", "BuildHouse_Possible_Cursor",
    "BuildHouse_BadPlace_Cursor", "BuildHouse_Invalid_Cursor",
    "Follow_Possible_Cursor",  "Follow_Impossible_Cursor",
    "Attack_Possible_Cursor",  "Dialog_Cursor",
    "Lever_Enabled_Cursor",    "Lever_Disabled_Cursor",
    "Looting_Possible_Cursor", "Looting_Not_Possible_Cursor",
    "Merchant_Possible_Cursor", "Mining_Possible_Cursor",
    "Portal_Enabled_Cursor",   "Portal_Disabled_Cursor",
    "WorkAtBuilding_Cursor",
};
// Computed here because only this file sees the array's bound; the header declares it without one.
const uint32_t kGUICursorNameCount = sizeof(kGUICursorNames) / sizeof(kGUICursorNames[0]);

namespace {
void DesktopCursor(const std::string& name) {
  if (CUIDesktop* d = CUIDesktop::Instance()) d->SetMouseCursor(name);
}
void DesktopShow(int32_t show) {
  if (CUIDesktop* d = CUIDesktop::Instance()) d->ShowMouseCursor(show != 0);
}
// A name of the block: its length is checked against the bytes left.
std::string ReadName(CBaseStreamInput& in) {
  const uint32_t size = StreamReadCount(in, 1);
  std::string name(size, '\0');
  if (size != 0) in.Read(name.data(), size);
  return name;
}
// Writes a 32-bit length and then the bare bytes with no terminator, so an empty name is the
// length alone.
void WriteName(CBaseStreamOutput& out, const std::string& name) {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(name.size()));
  if (!name.empty()) out.Write(name.data(), static_cast<uint32_t>(name.size()));
}
}  // namespace

// Shows the cursor again, so that one hidden during the game does not stay hidden afterwards.
CGUIMouseCursorManager::~CGUIMouseCursorManager() { DesktopShow(1); }

void CGUIMouseCursorManager::SetCursor(const std::string& name) {
  m_normalName = name;
  if (m_overrideActive == 0 && m_normalVisible != 0) DesktopCursor(name);
}

void CGUIMouseCursorManager::ShowCursor(int32_t show) {
  m_normalVisible = show;
  if (m_overrideActive == 0) DesktopShow(show);
}

void CGUIMouseCursorManager::SetOverrideActive(int32_t active) {
  // The flag has to change before the calls below, since SetCursor reaches the desktop only when
  // no override is active. Switching the override on changes nothing on the desktop by itself.
  m_overrideActive = active;
  if (active == 0) {
    DesktopShow(m_normalVisible);
    SetCursor(m_normalName);
  }
}

void CGUIMouseCursorManager::SetOverrideCursor(const std::string& name) {
  m_overrideName = name;
  if (m_overrideActive != 0 && m_overrideVisible != 0) DesktopCursor(name);
}

void CGUIMouseCursorManager::ShowOverrideCursor(int32_t show) {
  m_overrideVisible = show;
  if (m_overrideActive != 0) DesktopShow(show);
}

// Leaves both visible flags alone, which lets RefreshVisibility bring back the state that was in
// force.
void CGUIMouseCursorManager::HideCursor() { DesktopShow(0); }

void CGUIMouseCursorManager::RefreshVisibility() {
  DesktopShow(m_overrideActive != 0 ? m_overrideVisible : m_normalVisible);
}

void CGUIMouseCursorManager::Save(CBaseStreamOutput& out) const {
  // Load reads in this same order: version byte, three flags, normal name, override name. A change
  // here needs the same change there.
  StreamWrite<uint8_t>(out, 0);
  StreamWriteRun(out, static_cast<uint32_t>(m_overrideActive), static_cast<uint32_t>(m_normalVisible),
                 static_cast<uint32_t>(m_overrideVisible));
  WriteName(out, m_normalName);
  WriteName(out, m_overrideName);
}

void CGUIMouseCursorManager::Load(CBaseStreamInput& in) {
  (void)StreamRead<uint8_t>(in);  // only version 0 was ever written
  // Everything is read into locals first, so a name that throws leaves the manager as it was.
  const auto overrideActive = static_cast<int32_t>(StreamRead<uint32_t>(in));
  const auto normalVisible = static_cast<int32_t>(StreamRead<uint32_t>(in));
  const auto overrideVisible = static_cast<int32_t>(StreamRead<uint32_t>(in));
  std::string normal = ReadName(in);
  std::string over = ReadName(in);
  m_overrideActive = overrideActive;
  m_normalVisible = normalVisible;
  m_overrideVisible = overrideVisible;
  m_normalName = std::move(normal);
  m_overrideName = std::move(over);
  // The two conditions exclude each other, so at most one name reaches the desktop.
  if (m_overrideActive == 0 && m_normalVisible != 0) DesktopCursor(m_normalName);
  if (m_overrideActive != 0 && m_overrideVisible != 0) DesktopCursor(m_overrideName);
}
