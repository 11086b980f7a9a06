/*
 * Writes the two attachment tables as small XML files, one element per row in the order given.
 * Both writers open the file through the same helper, which replaces an existing file, and pass
 * each value through the escape function. An empty row list still gives a document with its root
 * element.
 */
#include "support/VisAttachmentTableWriter.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

std::ofstream OpenForWriting(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path and needs no folder.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  return out;
}

// Attribute values of the fixtures are plain text; quotes and ampersands
// are escaped all the same.
std::string VisAttachmentTableWriterEscape(const std::string& text) {
  // One pass over the input, so the ampersand of an inserted entity is not escaped again: a&"b
  // becomes a&amp;&quot;b.
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

}  // namespace

void VisWriteAttachedFigures(const std::string& path, const std::vector<SVisAttachedFigureRow>& rows) {
  std::ofstream out = OpenForWriting(path);
  out << "<?xml version=\"1.0\"?>\n<Figure>\n";
  for (const SVisAttachedFigureRow& row : rows)
    out << "  <Unit Base=\"" << VisAttachmentTableWriterEscape(row.base) << "\" Attach=\"" << VisAttachmentTableWriterEscape(row.attach) << "\"/>\n";
  out << "</Figure>\n";
}

void VisWriteAttachmentAnimationSets(const std::string& path, const std::vector<SVisAttachmentSetRow>& rows) {
  std::ofstream out = OpenForWriting(path);
  out << "<?xml version=\"1.0\"?>\n<Mounts>\n";
  for (const SVisAttachmentSetRow& row : rows)
    out << "  <Animationsets ItemID=\"" << VisAttachmentTableWriterEscape(row.item) << "\" Animation=\"" << VisAttachmentTableWriterEscape(row.animation)
        << "\"/>\n";
  out << "</Mounts>\n";
}
