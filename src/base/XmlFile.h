#pragma once
// An XML document loaded from a path, walked with CXmlHandle cursors. A parse
// error only clears the loaded flag; a missing file throws the file system's
// CFsException (callers that accept one test CFsFileSystem::FileExists first).

#include <cstdint>
#include <memory>
#include <string>

class TiXmlDocument;

class CXmlFile {
 public:
  explicit CXmlFile(const std::string& path);
  ~CXmlFile();
  CXmlFile(const CXmlFile&) = delete;
  CXmlFile& operator=(const CXmlFile&) = delete;

  bool IsLoaded() const { return m_loaded; }
  // Writes the document back to its path, or to another; false on failure.
  bool Save();
  bool SaveAs(const std::string& path);

  const std::string& GetPath() const { return m_path; }
  TiXmlDocument& GetDocument() { return *m_document; }
  // Handles made on this file and still alive; the file must outlive them.
  int32_t GetHandleCount() const { return m_handleCount; }

 private:
  friend class CXmlHandle;

  bool m_loaded = false;
  int32_t m_handleCount = 0;
  std::unique_ptr<TiXmlDocument> m_document;
  std::string m_path;
};
