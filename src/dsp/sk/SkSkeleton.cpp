/*
 * Reads a skeleton from a stream, checks it and answers look-ups by bone index, record index or
 * name hash. Read fills local containers, moves them into the members and then runs Validate,
 * which leads to a full clear on a bad record, so callers meet either a checked skeleton or an
 * empty one. Bone matrices carry two integers in column 3, the parent in row 0 and the name index
 * in row 1, which matrix arithmetic has to leave out.
 */
#include "dsp/sk/SkSkeleton.h"

#include <cstring>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"

SSkBoneMatrix SkIdentityMatrix() {
  SSkBoneMatrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

CSkSkeleton::CSkSkeleton() : m_root(SkIdentityMatrix()) {}

CSkSkeleton::CSkSkeleton(CBaseStreamInput& stream) : CSkSkeleton() { Read(stream); }

// Copies the bits and does not convert the number: a parent of -1 is stored as four 0xFF bytes,
// which read as a float are a NaN.
int32_t CSkSkeleton::ColumnInt(const SSkBoneMatrix& m, uint32_t row) {
  int32_t value;
  std::memcpy(&value, &m.m[row][3], sizeof value);
  return value;
}

void CSkSkeleton::SetColumnInt(SSkBoneMatrix& m, uint32_t row, int32_t value) {
  std::memcpy(&m.m[row][3], &value, sizeof value);
}

int32_t CSkSkeleton::GetParent(uint32_t bone) const { return ColumnInt(m_bones[bone], 0); }

int32_t CSkSkeleton::GetNameIndex(uint32_t bone) const { return ColumnInt(m_bones[bone], 1); }

const SSkNameRecord* CSkSkeleton::GetNameRecord(uint32_t index) const {
  return index < m_names.size() ? &m_names[index] : nullptr;
}

uint32_t CSkSkeleton::HashName(std::string_view name) {
  return CBaseChecksum32::Update(0, name.data(), name.size());
}

int32_t CSkSkeleton::FindBoneByHash(uint32_t hash) const {
  // Records past the bone count stay out because Validate checks the order just up to there. With
  // hashes 10, 20, 30, 40, a search for 20 probes index 2, lowers hi to 2, then finds it at index
  // 1.
  uint32_t lo = 0, hi = std::min<uint32_t>(m_boneCount, static_cast<uint32_t>(m_names.size()));
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    const uint32_t h = m_names[mid].hash;
    // Equal hashes pass Validate; among them the record probed first wins, not necessarily the
    // first one stored.
    if (h == hash) return static_cast<int32_t>(m_names[mid].bone);
    if (hash < h) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

void CSkSkeleton::Clear() {
  m_bones.Resize(0);
  m_boneCount = 0;
  m_names.clear();
  m_root = SkIdentityMatrix();
}

namespace {

float ReadFloat(CBaseStreamInput& in) { return StreamRead<float>(in); }

}  // namespace

void CSkSkeleton::Read(CBaseStreamInput& in) {
  Clear();
  StreamRead<uint32_t>(in);  // not interpreted
  const uint32_t version = StreamRead<uint32_t>(in);
  if (version < 1 || version > 3) return;
  // One bone takes 64 bytes in either layout: 4 + 4 + 48 + 8 in version 1, sixteen floats in
  // versions 2 and 3.
  const uint32_t count = StreamReadCount(in, 64);
  CBaseArray<SSkBoneMatrix> bones;
  bones.Resize(count);
  for (uint32_t b = 0; b < count; ++b) {
    SSkBoneMatrix& m = bones[b];
    if (version == 1) {
      // Name record index, parent, rotation rows, translation, 8 bytes unused.
      const int32_t name = StreamRead<int32_t>(in);
      const int32_t parent = StreamRead<int32_t>(in);
      m = SSkBoneMatrix{};
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) m.m[r][c] = ReadFloat(in);
      }
      m.m[3][3] = 1.0f;
      StreamRead<uint64_t>(in);
      SetColumnInt(m, 0, parent);
      SetColumnInt(m, 1, name);
    } else {
      for (auto& row : m.m) {
        for (float& v : row) v = ReadFloat(in);
      }
    }
  }
  // A name record is at least 16 bytes.
  const uint32_t nameCount = StreamReadCount(in, 16);
  std::vector<SSkNameRecord> names(nameCount);
  for (SSkNameRecord& n : names) {
    n.hash = StreamRead<uint32_t>(in);
    n.bone = StreamRead<uint32_t>(in);
    StreamReadString(in, n.name);
    n.list.resize(StreamReadCount(in, 4));
    for (uint32_t& v : n.list) v = StreamRead<uint32_t>(in);
  }
  SSkBoneMatrix root = SkIdentityMatrix();
  if (version == 3) {
    for (auto& row : root.m) {
      for (float& v : row) v = ReadFloat(in);
    }
  }
  // The members change after the last stream read, so an error that leaves this method midway
  // finds the skeleton as Clear left it.
  m_bones.Swap(bones);
  m_boneCount = count;
  m_names = std::move(names);
  m_root = root;
  // Validate reads through the members, so it has to run after they are set.
  if (!Validate()) Clear();
}

bool CSkSkeleton::Validate() {
  auto refuse = [](const char* reason, uint32_t at) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "SkSkeleton", "Skeleton refused: %s (%u).", reason, at);
    return false;
  };
  for (uint32_t b = 0; b < m_boneCount; ++b) {
    // Bone 0 can therefore only have parent -1, while bone 3 may have -1, 0, 1 or 2.
    const int32_t parent = GetParent(b);
    // The pose builds world matrices in index order: a parent comes first.
    if (parent < -1 || parent >= static_cast<int32_t>(b)) return refuse("parent not before its bone", b);
  }
  for (uint32_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i].bone >= m_boneCount) return refuse("name record of a bone past the skeleton", i);
    // Look-ups search the first bone-count records by hash.
    if (i > 0 && i < m_boneCount && m_names[i].hash < m_names[i - 1].hash) {
      return refuse("name records not sorted by hash", i);
    }
  }
  return true;
}
