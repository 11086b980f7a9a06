#pragma once
// Two small tables of the second add-on's content that say what the figure
// visuals put together: the unit a figure carries on its "AttachedBody" link
// (a rider on its mount), and the animation set a rider uses on a mount
// item. Each is read once, on first use, and then stays for the process; a
// missing or malformed file gives an empty table and no message.

#include <cstdint>
#include <map>
#include <string>

class CVisAttachedFigures {
 public:
  // The process's table, read from the content path on the first call.
  static const CVisAttachedFigures& Instance();
  // Forgets the process's table: the next Instance() reads the file again.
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

// The process's mount animation-set table, the one the avatar model asks
// when the avatar mounts: read from the content path on first use.
const CVisAttachmentAnimationSets& GetAttachmentAnimationSets();
