#pragma once
// A skinned model's skeleton: one inverse bind matrix per bone (parent and
// name-record indices ride in column 3 as integers), the name records sorted
// by hash for look-up, and the root matrix. Read from the body of a
// resource's skeleton chunk; a record that would mislead the pose (parents
// after their children, unsorted hashes, names of bones that do not exist)
// is refused whole and leaves the skeleton empty.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/BaseArray.h"
#include "base/SkDriverTable.h"

class CBaseStreamInput;

struct SSkNameRecord {
  uint32_t hash = 0;
  uint32_t bone = 0;
  std::string name;
  std::vector<uint32_t> list;  // kept for the skeleton's users
};

class CSkSkeleton {
 public:
  CSkSkeleton();
  // Reads a skeleton record; stream errors propagate.
  explicit CSkSkeleton(CBaseStreamInput& stream);
  // Replaces the contents with the record read (empty for an unknown version
  // or a refused record, which is logged).
  void Read(CBaseStreamInput& stream);

  uint32_t GetBoneCount() const { return m_boneCount; }
  const SSkBoneMatrix& GetBone(uint32_t bone) const { return m_bones[bone]; }
  // -1 for a bone whose parent is the root.
  int32_t GetParent(uint32_t bone) const;
  int32_t GetNameIndex(uint32_t bone) const;
  // Null past the records.
  const SSkNameRecord* GetNameRecord(uint32_t index) const;
  uint32_t GetNameRecordCount() const { return static_cast<uint32_t>(m_names.size()); }
  const SSkBoneMatrix& GetRoot() const { return m_root; }

  // The running checksum of the name's bytes (register 0, never inverted).
  static uint32_t HashName(std::string_view name);
  // Binary search over the first bone-count name records; -1 when absent.
  int32_t FindBoneByHash(uint32_t hash) const;
  int32_t FindBone(std::string_view name) const { return FindBoneByHash(HashName(name)); }

  // The integers of column 3 as stored in the float slots.
  static int32_t ColumnInt(const SSkBoneMatrix& m, uint32_t row);
  static void SetColumnInt(SSkBoneMatrix& m, uint32_t row, int32_t value);

 private:
  void Clear();
  // Empty when the record cannot serve a pose; the reason is logged.
  bool Validate();

  CBaseArray<SSkBoneMatrix> m_bones;
  uint32_t m_boneCount = 0;
  std::vector<SSkNameRecord> m_names;
  SSkBoneMatrix m_root;
};

// The identity transform.
SSkBoneMatrix SkIdentityMatrix();
