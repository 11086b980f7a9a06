#pragma once
// Two small tables of the second add-on's content that say what the figure
// visuals put together: the unit a figure carries on its "AttachedBody" link
// (a rider on its mount), and the animation set a rider uses on a mount
// item. The visual manager holds both: each is read once, on its first
// request, and then stays for the manager's life; a missing or malformed file
// gives an empty table and no message.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CXmlFile;

// A content table of the visual layer; null when it is missing or cannot be
// read, which is no error (the table's defaults stay).
std::unique_ptr<CXmlFile> VisOpenContentTable(const std::string& path);

class CVisAttachedFigures {
 public:
  // The visual manager's table (an empty one without a manager).
  static const CVisAttachedFigures& Instance();
  // The manager forgets its table: the next request reads the file again.
  static void ResetInstance();

  // Reads a table file; an unreadable file gives an empty table.
  static CVisAttachedFigures Read(const std::string& path);

  // The unit hung on the unit, 0 without a row.
  int32_t GetAttachedUnit(int32_t unit) const;
  const std::map<int32_t, int32_t>& GetRows() const { return m_rows; }

 private:
  std::map<int32_t, int32_t> m_rows;
};

class CVisAttachmentAnimationSets {
 public:
  static const CVisAttachmentAnimationSets& Instance();
  static void ResetInstance();
  static CVisAttachmentAnimationSets Read(const std::string& path);

  // The animation set (without extension) of the mount item, "" without a
  // row.
  const std::string& GetAnimationSetName(int32_t item) const;
  const std::map<int32_t, std::string>& GetRows() const { return m_rows; }

 private:
  std::map<int32_t, std::string> m_rows;
};

// The visual manager's mount animation-set table, the one the avatar model
// asks when the avatar mounts (an empty one without a manager).
const CVisAttachmentAnimationSets& GetAttachmentAnimationSets();
