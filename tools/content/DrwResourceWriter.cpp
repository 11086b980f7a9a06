/*
 * Turns trees, chunks and plain lists into the byte images that tests load as resource files. The
 * container writer gathers nodes under integer handles, and its Build lays them out and fixes each
 * handle's entry index. The chunk writer also collects first and writes in Build. The free
 * functions keep no state and return one body straight away; some take a count that may disagree
 * with the records written.
 */
#include "content/DrwResourceWriter.h"

#include <algorithm>

#include "base/BaseChecksum32.h"
#include "content/TestBytes.h"

CTestDrwResourceWriter::CTestDrwResourceWriter() { m_nodes.push_back({}); }

int CTestDrwResourceWriter::Add(int parent, const std::string& name, const std::string& data, uint32_t flags) {
  // The node goes in before the parent is looked up, because growing the vector can move the
  // nodes. Handles are positions in it and stay valid since nodes are only appended.
  m_nodes.push_back({name, data, flags, {}});
  const int handle = static_cast<int>(m_nodes.size()) - 1;
  m_nodes[parent].children.push_back(handle);
  return handle;
}

uint32_t CTestDrwResourceWriter::Key(const std::string& name) {
  return CBaseChecksum32::Compute(name.data(), static_cast<uint32_t>(name.size()));
}

size_t CTestDrwResourceWriter::EntryField(const std::string& image, uint32_t entry, uint32_t field) {
  uint32_t table = 0;
  for (int i = 0; i < 4; ++i) table |= uint32_t(uint8_t(image[8 + i])) << (8 * i);
  // Entries are eight words of four bytes: entry 2, field 3 (the data size) lies at table + 64 +
  // 12.
  return table + size_t(entry) * 32 + size_t(field) * 4;
}

std::string CTestDrwResourceWriter::Build() {
  // Breadth-first order keeps every entry's children consecutive.
  std::vector<int> order{0};
  // These two and m_index go by handle, while dataOffset below goes by entry index.
  std::vector<uint32_t> parentOf(m_nodes.size(), 0);
  std::vector<uint32_t> firstChild(m_nodes.size(), 0);
  m_index.assign(m_nodes.size(), 0);
  // The list grows while it is walked, so the loop uses an index, not iterators. With two children
  // the root puts them at 1 and 2, and the first one's own children start at 3.
  for (size_t i = 0; i < order.size(); ++i) {
    const int h = order[i];
    m_index[h] = static_cast<uint32_t>(i);
    std::vector<int> kids = m_nodes[h].children;
    std::stable_sort(kids.begin(), kids.end(), [&](int a, int b) { return Key(m_nodes[a].name) < Key(m_nodes[b].name); });
    firstChild[h] = static_cast<uint32_t>(order.size());
    for (int k : kids) {
      parentOf[k] = static_cast<uint32_t>(i);
      order.push_back(k);
    }
  }

  CTestBytes out;
  out.U32(0xC57CF11E).U32(1).U32(0).U32(0).U32(static_cast<uint32_t>(order.size()));
  std::vector<uint32_t> dataOffset(order.size(), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    // Offsets count from the start of the image, so the root's data begins at 20, after five
    // header words.
    dataOffset[i] = static_cast<uint32_t>(out.Size());
    out.Raw(m_nodes[order[i]].data);
  }
  const uint32_t table = static_cast<uint32_t>(out.Size());
  for (size_t i = 0; i < order.size(); ++i) {
    const SNode& n = m_nodes[order[i]];
    out.U32(i == 0 ? 0 : Key(n.name)).U32(0xDEADBEEF).U32(dataOffset[i]).U32(static_cast<uint32_t>(n.data.size()));
    // A leaf stores 0, since its firstChild holds the place where other entries' children
    // continue.
    out.U32(parentOf[order[i]]).U32(n.children.empty() ? 0 : firstChild[order[i]]);
    out.U32(static_cast<uint32_t>(n.children.size())).U32(n.flags);
  }
  const uint32_t names = static_cast<uint32_t>(out.Size());
  for (int h : order) {
    out.U32(0).U32(static_cast<uint32_t>(m_nodes[h].name.size())).Raw(m_nodes[h].name).U32(0);
  }
  std::string image = out.Bytes();
  // Both offsets are known only now; the header held zeros in their place.
  CTestBytes::PatchU32(image, 8, table);
  CTestBytes::PatchU32(image, 12, names);
  return image;
}

std::string WriteTestGeoMesh(const std::vector<uint16_t>& indices, const std::vector<std::array<float, 4>>& vertices,
                             uint32_t version) {
  CTestBytes out;
  out.U32(version).U32(static_cast<uint32_t>(indices.size()));
  // Indices are packed without padding: three of them put the vertex count at byte 14.
  for (uint16_t i : indices) out.U16(i);
  out.U32(static_cast<uint32_t>(vertices.size()));
  for (const auto& v : vertices) {
    for (float f : v) out.F32(f);
  }
  return out.Bytes();
}

namespace {
uint32_t TagValue(const std::string& tag) {
  uint32_t v = 0;
  // The first letter ends up in the high byte: "mesh" gives 0x6D657368.
  for (char c : tag) v = (v << 8) | uint8_t(c);
  return v;
}
}  // namespace

CTestDrwChunkWriter& CTestDrwChunkWriter::Add(const std::string& tag, const std::string& body, uint32_t level) {
  m_chunks.push_back({tag, body, level});
  return *this;
}

std::string CTestDrwChunkWriter::Build(uint32_t version, bool endTag, int32_t sizeDelta) const {
  CTestBytes out;
  out.Raw("srrd").U32(version);
  for (size_t i = 0; i < m_chunks.size(); ++i) {
    const SChunk& c = m_chunks[i];
    // Only the stored size changes, the body is written whole: 10 bytes with a delta of -4 claim
    // 6.
    const int32_t delta = i + 1 == m_chunks.size() ? sizeDelta : 0;
    out.U32(TagValue(c.tag)).U32(static_cast<uint32_t>(c.body.size() + delta)).U32(c.level).Raw(c.body);
  }
  if (endTag) out.U32(TagValue("EOF."));
  return out.Bytes();
}

std::string WriteTestJointMap(const std::vector<std::vector<uint16_t>>& bones, uint32_t version) {
  CTestBytes out;
  out.U32(version).U32(static_cast<uint32_t>(bones.size()));
  for (const auto& list : bones) {
    out.U32(static_cast<uint32_t>(list.size()));
    for (uint16_t b : list) out.U16(b);
  }
  return out.Bytes();
}

std::string WriteTestSkinInfo(uint32_t records, uint32_t version, uint32_t count) {
  CTestBytes out;
  out.U32(version).U32(count != UINT32_MAX ? count : records);
  // Each word holds its own position, so record 2 starts with 16.
  for (uint32_t i = 0; i < records * 8; ++i) out.U32(i);
  return out.Bytes();
}

std::string WriteTestLocatorList(const std::vector<STestLocator>& locators, uint32_t version, uint32_t count) {
  CTestBytes out;
  out.U32(0).U32(version).U32(count != UINT32_MAX ? count : static_cast<uint32_t>(locators.size()));
  for (const STestLocator& l : locators) {
    // An identity rotation comes before the position in each record.
    for (float f : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) out.F32(f);
    out.F32(l.position[0]).F32(l.position[1]).F32(l.position[2]);
    if (version == 1) {
      out.U32(static_cast<uint32_t>(l.name.size())).Raw(l.name);
    } else {
      out.U32(l.type);
    }
  }
  return out.Bytes();
}
