#pragma once
// A screen's layout file, open while the screen is built from it, and the
// look-up of the widgets a screen needs from it.

#include <memory>
#include <string>
#include <typeinfo>

#include "ui/UIWidget.h"

class CXmlFile;
class CXmlHandle;

class CPGLayoutFile {
 public:
  // The file, or with `wide` its "_01" twin; a missing twin falls back to
  // the file itself with a log line. Throws std::runtime_error naming the
  // file when it is missing or no XML document.
  CPGLayoutFile(const std::string& file, bool wide);
  ~CPGLayoutFile();
  CPGLayoutFile(const CPGLayoutFile&) = delete;
  CPGLayoutFile& operator=(const CPGLayoutFile&) = delete;

  CXmlHandle& Root() { return *m_root; }
  const std::string& GetPath() const { return m_path; }

 private:
  std::string m_path;
  std::unique_ptr<CXmlFile> m_file;
  std::unique_ptr<CXmlHandle> m_root;
};

// The "_01" twin of a layout path.
std::string PGWideLayoutPath(const std::string& file);

// Throws std::runtime_error "<layout>: no widget "<name>"" (or "... is not a
// <class>"): a screen without its widgets cannot work, and the message says
// which layout to mend.
[[noreturn]] void PGThrowMissingWidget(const std::string& layout, const std::string& name, const char* wanted);

// The descendant of that name and class.
template <class T = CUIWidget>
T& PGRequireWidget(const CUIWidget& root, const std::string& layout, const std::string& name) {
  CUIWidget* w = root.FindChild(name);
  if (!w) PGThrowMissingWidget(layout, name, nullptr);
  T* typed = dynamic_cast<T*>(w);
  if (!typed) PGThrowMissingWidget(layout, name, typeid(T).name());
  return *typed;
}
