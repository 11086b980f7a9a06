/*
 * Parses the document once, on construction, through CXmlDomDocument and prints it back through
 * the same class, by default to m_path.
 */
#include "base/XmlFile.h"

#include "base/XmlDomDocument.h"

CXmlFile::CXmlFile(const std::string& path) : m_document(std::make_unique<TiXmlDocument>(path)), m_path(path) {
  m_loaded = CXmlDomDocument::ReadAndParse(*m_document, path);
}

CXmlFile::~CXmlFile() = default;

bool CXmlFile::Save() { return SaveAs(m_path); }

bool CXmlFile::SaveAs(const std::string& path) { return CXmlDomDocument::PrintToFile(*m_document, path); }
