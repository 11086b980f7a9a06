/*
 * Chooses the layout path, checks that the file exists, parses it and keeps a handle to its root.
 * A failed step throws from the constructor, so a finished object has a root to hand out.
 */
#include "ui/UILayoutFile.h"

#include <stdexcept>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"

std::string UIWideLayoutPath(const std::string& file) {
  // The suffix goes before the last dot: "ui\main.xml" becomes "ui\main_01.xml", and a name
  // without a dot gets it at the end.
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file + "_01" : file.substr(0, dot) + "_01" + file.substr(dot);
}

CUILayoutFile::CUILayoutFile(const std::string& file, bool wide, const char* logChannel) : m_path(file) {
  CFsFileSystem* fs = CFsFileSystem::Instance();
  if (wide) {
    const std::string twin = UIWideLayoutPath(file);
    if (fs->FileExists(twin)) {
      m_path = twin;
    } else {
      CDbgLogger::Instance()->LogFormatted(kLogInfo, logChannel, "No wide-screen layout %s; %s is used.", twin.c_str(),
                                           file.c_str());
    }
  }
  if (!fs->FileExists(m_path)) throw std::runtime_error("Layout file missing: " + m_path);
  m_file = std::make_unique<CXmlFile>(m_path);
  if (!m_file->IsLoaded()) throw std::runtime_error("Layout file is no XML document: " + m_path);
  m_root = std::make_unique<CXmlHandle>(*m_file);
}

CUILayoutFile::~CUILayoutFile() {
  m_root.reset();  // the handle refers to the file
}

void UIThrowMissingWidget(const std::string& layout, const std::string& name, const char* wanted) {
  // A null class name selects the message for a widget that was not found.
  if (!wanted) throw std::runtime_error(layout + ": no widget \"" + name + "\"");
  throw std::runtime_error(layout + ": widget \"" + name + "\" is not of the class the screen needs (" + wanted + ")");
}
