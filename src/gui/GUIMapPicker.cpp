/*
 * Collects the map files below a folder, shows one button per file in a dialog and hands the
 * chosen path to a callback. The list is read once, in the constructor, so each button can capture
 * a plain index into m_maps. A map button and Cancel both report through FireResult, and the
 * result delegate then posts a close event to the desktop. Open is the way to get the dialog
 * shown, as it also makes it modal and adds it to the parent.
 */
#include "gui/GUIMapPicker.h"

#include <algorithm>
#include <exception>

#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/StringConversion.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIScrollView.h"

namespace {
constexpr SUIRect kBox{262, 134, 762, 634};
constexpr uint32_t kTextColour = 0xFFFFFFFF;
// Folder links could loop: the dev and test folders nest far less deeply.
constexpr int kMaxDepth = 8;

// The casts to unsigned char matter: std::tolower is undefined for the negative values that
// non-ASCII bytes can have in a plain char.
bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

bool HasMapExtension(const std::string& name) {
  // Without this test size() - 4 would wrap around for short names.
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".map";
}

// The start folder has depth 0, so levels 0 to 8 are read and a folder at depth 9 is skipped.
void Collect(const std::string& folder, int depth, std::vector<std::string>& out) {
  if (depth > kMaxDepth) return;
  std::vector<SFsDirectoryEntry> entries;
  try {
    entries = CFsDirectoryListing(folder + "/*").GetEntries();
  } catch (const std::exception&) {
    return;  // a folder that cannot be listed holds no maps for us
  }
  for (const SFsDirectoryEntry& e : entries) {
    if (e.isFolder) {
      Collect(folder + "/" + e.name, depth + 1, out);
    } else if (HasMapExtension(e.name)) {
      out.push_back(folder + "/" + e.name);
    }
  }
}
}  // namespace

std::vector<std::string> CGUIMapPicker::ListMaps(const std::string& folder) {
  std::vector<std::string> maps;
  Collect(folder, 0, maps);
  // Paths that differ only in letter case compare equal, and the stable sort keeps them in listing
  // order.
  std::stable_sort(maps.begin(), maps.end(), LessNoCase);
  return maps;
}

CGUIMapPicker::CGUIMapPicker(ChooseFn choose) : CUIDialog(kName, u"", kBox, nullptr), m_choose(std::move(choose)) {
  SetBackgroundColor(0xE0202020);
  auto* title = new CUILabel(std::string(kName) + "_title", u"Load Map", SUIRect{20, 10, 480, 40}, this);
  title->SetFontColor(kTextColour);
  m_list = new CUIScrollView(std::string(kName) + "_list", u"", SUIRect{20, 50, 480, 430}, new CUILayoutList(0, -1),
                             nullptr);
  AddChild(m_list);
  m_maps = ListMaps(kMapFolder);
  for (size_t i = 0; i < m_maps.size(); ++i) {
    // All map buttons carry the same name, so m_buttons, in the order of m_maps, tells them apart.
    auto* button = new CUIButton(std::string(kName) + "_map", Utf8ToWide(m_maps[i]), SUIRect{0, 0, 460, 22}, nullptr);
    button->SetFontColor(kTextColour);
    button->SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                            [this, i](CUIWidget*, const CUIMouseEvent*) { Choose(i); }));
    m_list->AddChild(button);
    m_buttons.push_back(button);
  }
  auto* cancel = new CUIButton(std::string(kName) + "_cancel", u"Cancel", SUIRect{180, 450, 320, 480}, this);
  cancel->SetFontColor(kTextColour);
  cancel->SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                          [this](CUIWidget*, const CUIMouseEvent*) { FireResult(kMessageBoxCancel); }));
  SetResultDelegate(
      CBaseDelegateImpl2<CGUIMapPicker, CUIDialog*, EMessageBoxResult>(this, &CGUIMapPicker::OnResult));
}

CGUIMapPicker* CGUIMapPicker::Open(CUIWidget* parent, ChooseFn choose) {
  if (!parent) return nullptr;
  auto* picker = new CGUIMapPicker(std::move(choose));
  picker->SetModal(1);
  parent->AddChild(picker);
  return picker;
}

void CGUIMapPicker::Choose(size_t i) {
  if (i >= m_maps.size()) return;
  // A copy, taken before FireResult starts the closing, so the callback's argument does not depend
  // on the dialog's own list.
  const std::string map = m_maps[i];
  FireResult(kMessageBoxOk);
  if (m_choose) m_choose(map);
}

void CGUIMapPicker::OnResult(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  // Posting lets the click handler that led here return before the dialog is closed.
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(dialog));
}
