#pragma once
// A screen's layout file, open while the screen is built from it, and the
// look-up of the widgets a screen needs from it. The menus and the in-game
// layers share it.

#include <memory>
#include <string>
#include <typeinfo>

#include "ui/UIWidget.h"

class CXmlFile;
class CXmlHandle;

class CUILayoutFile {
 public:
  // The file, or with `wide` its "_01" twin; a missing twin falls back to
  // the file itself with an INFO line on the channel. Throws
  // std::runtime_error naming the file when it is missing or no XML document.
  CUILayoutFile(const std::string& file, bool wide, const char* logChannel);
  ~CUILayoutFile();
  CUILayoutFile(const CUILayoutFile&) = delete;
  CUILayoutFile& operator=(const CUILayoutFile&) = delete;

  CXmlHandle& Root() { return *m_root; }
  const std::string& GetPath() const { return m_path; }

 private:
  std::string m_path;
  std::unique_ptr<CXmlFile> m_file;
  std::unique_ptr<CXmlHandle> m_root;
};

// The "_01" twin of a layout path.
std::string UIWideLayoutPath(const std::string& file);

// Throws std::runtime_error "<layout>: no widget "<name>"" (or "... is not a
// <class>"): a screen without its widgets cannot work, and the message says
// which layout to mend.
[[noreturn]] void UIThrowMissingWidget(const std::string& layout, const std::string& name, const char* wanted);

// The descendant of that name and class.
template <class T = CUIWidget>
T& UIRequireWidget(const CUIWidget& root, const std::string& layout, const std::string& name) {
  CUIWidget* w = root.FindChild(name);
  if (!w) UIThrowMissingWidget(layout, name, nullptr);
  T* typed = dynamic_cast<T*>(w);
  if (!typed) UIThrowMissingWidget(layout, name, typeid(T).name());
  return *typed;
}
