#pragma once
// An XML document read through the file system (loose files, then paks) and
// saved to disk, reporting failures as CFsException.

#include <string>
#include <string_view>

#include "base/XmlDomElement.h"

class CXmlDomDocument : public TiXmlDocument {
 public:
  CXmlDomDocument() = default;
  ~CXmlDomDocument() override = default;

  // Replaces the content with the parsed file. Throws code 2 "Error reading
  // XML. (" path ")" when it does not parse; open and read failures propagate.
  void Load(const std::string& path);
  // The same; hides the parser's own disk-only loaders, which would bypass
  // the paks and leave plain elements.
  void LoadFile(const std::string& path) { Load(path); }
  // Throws code 8 "Could not save file. Remove write protection ? (" path ")".
  void Save(const std::string& path) const;

  // The first child element, or null.
  CXmlDomElement* GetRootElement();
  // Inserts a copy in front of the root element, or at the end while there is
  // none (a declaration goes first this way).
  TiXmlNode* InsertBeforeRoot(const TiXmlNode& node);

  // Shared with CXmlFile: reads the whole file through CFsFileInput and parses
  // it into `doc`, replacing its content; false on a parse error.
  static bool ReadAndParse(TiXmlDocument& doc, const std::string& path);
  // The same over text in memory: parsed from a copy followed by the zeros
  // the parser's look-ahead needs (a name cut inside a multi-byte character
  // steps past the text's end), after the nesting check.
  static bool ParseText(TiXmlDocument& doc, std::string_view text);
  // Prints the document to a game path on disk; false on failure.
  static bool PrintToFile(const TiXmlDocument& doc, const std::string& path);
};
