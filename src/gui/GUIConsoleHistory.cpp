#include "gui/GUIConsoleHistory.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "base/StringConversion.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"

namespace {

// The history file's attribute text, escaped for XML.
std::string XmlAttributeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char kHex[] = "0123456789ABCDEF";
          out += "&#x";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
          out += ';';
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> GUIReadConsoleHistory(const std::string& path) {
  CXmlFile file(path);
  if (!file.IsLoaded()) throw std::runtime_error("not an XML document");
  CXmlHandle entry(file);
  std::vector<std::string> history;
  if (entry.GetNode()) {
    do {
      std::string text;
      if (!entry.GetAttribute("text", text)) continue;
      // Bytes that are no UTF-8 (a file edited by hand in another encoding)
      // become the replacement character, as the drop-down shows them, so
      // that the line written back reads back the same.
      text = WideToUtf8(Utf8ToWide(text));
      history.erase(std::remove(history.begin(), history.end(), text), history.end());
      history.push_back(text);
    } while (entry.ToNext());
  }
  return history;
}

bool GUIWriteConsoleHistory(const std::string& path, const std::vector<std::string>& history) {
  // The entries stand side by side at the top level, as the reader takes them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
  for (const std::string& entry : history) out << "<ConsoleEntry text=\"" << XmlAttributeText(entry) << "\" />\n";
  return static_cast<bool>(out);
}
