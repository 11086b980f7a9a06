#include "vis/base/VisAttachedFigures.h"

#include <exception>
#include <memory>

#include "base/XmlFile.h"
#include "base/XmlHandle.h"

std::unique_ptr<CXmlFile> VisOpenContentTable(const std::string& path) {
  try {
    auto file = std::make_unique<CXmlFile>(path);
    if (file->IsLoaded()) return file;
  } catch (const std::exception&) {
  }
  return nullptr;
}

namespace {

// Visits the row node and each following sibling, whatever its name (so an
// element of another name between rows is a row too); comments are skipped,
// and nodes that are no elements have no attributes. An error while reading
// keeps the rows read so far.
template <class Visit>
void ForEachRow(CXmlHandle& handle, Visit visit) {
  try {
    do {
      if (handle.IsComment()) continue;
      visit(handle);
    } while (handle.ToNext());
  } catch (const std::exception&) {
  }
}

// A leading decimal number as the attribute's id; 0 when absent or empty.
int32_t IdAttribute(const CXmlHandle& handle, const char* name) {
  int32_t value = 0;
  return handle.GetAttribute(name, value) ? value : 0;
}

}  // namespace

CVisAttachedFigures CVisAttachedFigures::Read(const std::string& path) {
  CVisAttachedFigures table;
  std::unique_ptr<CXmlFile> file = VisOpenContentTable(path);
  if (!file) return table;
  CXmlHandle handle(*file);
  if (!handle.GetNode() || !handle.ToChild("Figure") || !handle.ToChild("Unit")) return table;
  ForEachRow(handle, [&](const CXmlHandle& row) {
    const int32_t base = IdAttribute(row, "Base");
    const int32_t attach = IdAttribute(row, "Attach");
    // The first row of a unit wins.
    if (base != 0 && attach != 0) table.m_rows.emplace(base, attach);
  });
  return table;
}

int32_t CVisAttachedFigures::GetAttachedUnit(int32_t unit) const {
  auto it = m_rows.find(unit);
  return it == m_rows.end() ? 0 : it->second;
}

CVisAttachmentAnimationSets CVisAttachmentAnimationSets::Read(const std::string& path) {
  CVisAttachmentAnimationSets table;
  std::unique_ptr<CXmlFile> file = VisOpenContentTable(path);
  if (!file) return table;
  CXmlHandle handle(*file);
  if (!handle.GetNode() || !handle.ToChild("Animationsets")) return table;
  ForEachRow(handle, [&](const CXmlHandle& row) {
    const int32_t item = IdAttribute(row, "ItemID");
    std::string name;
    if (item != 0 && row.GetAttribute("Animation", name)) table.m_rows.emplace(item, std::move(name));
  });
  return table;
}

const std::string& CVisAttachmentAnimationSets::GetAnimationSetName(int32_t item) const {
  static const std::string kNone;
  auto it = m_rows.find(item);
  return it == m_rows.end() ? kNone : it->second;
}
