#pragma once
// Builds display-resource containers (magic 0xC57CF11E) for fixtures: a tree
// of named entries, laid out breadth first with the children of each entry
// sorted by the key of their names; equal names stay in the order added.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTestDrwResourceWriter {
 public:
  CTestDrwResourceWriter();

  // Adds an entry below `parent` (0 is the root) and returns its handle.
  int Add(int parent, const std::string& name, const std::string& data = "", uint32_t flags = 0);
  // The container image; `Index` then gives the entry index of a handle.
  std::string Build();
  uint32_t Index(int handle) const { return m_index[handle]; }

  // Offsets of the fields of a built image, for forged fixtures.
  static constexpr size_t kHeaderEntryCount = 16;
  static size_t EntryField(const std::string& image, uint32_t entry, uint32_t field);

  static uint32_t Key(const std::string& name);

 private:
  struct SNode {
    std::string name;
    std::string data;
    uint32_t flags = 0;
    std::vector<int> children;
  };
  std::vector<SNode> m_nodes;
  std::vector<uint32_t> m_index;
};

// The body of a collision mesh entry: version, indices, vertices of four floats.
std::string WriteTestGeoMesh(const std::vector<uint16_t>& indices, const std::vector<std::array<float, 4>>& vertices,
                             uint32_t version = 1);

// The old chunk form of a ".drs" file: "srrd", a version, tagged chunks with
// a body size and a level, and the end tag.
class CTestDrwChunkWriter {
 public:
  // `tag` is the four letters as read ("mesh"); stored high byte first.
  CTestDrwChunkWriter& Add(const std::string& tag, const std::string& body, uint32_t level = 0);
  // `sizeDelta` is added to the stored body size of the last chunk (forged sizes).
  std::string Build(uint32_t version = 1, bool endTag = true, int32_t sizeDelta = 0) const;

 private:
  struct SChunk {
    std::string tag, body;
    uint32_t level;
  };
  std::vector<SChunk> m_chunks;
};

struct STestLocator {
  float position[3] = {0, 0, 0};
  uint32_t type = 0;
  std::string name = "locator";  // version 1 only
};

// Joint map, skin records (count x 32 bytes of a pattern) and locator list
// bodies; `count` overrides the stored count when not UINT32_MAX.
std::string WriteTestJointMap(const std::vector<std::vector<uint16_t>>& bones, uint32_t version = 1);
std::string WriteTestSkinInfo(uint32_t records, uint32_t version = 1, uint32_t count = UINT32_MAX);
std::string WriteTestLocatorList(const std::vector<STestLocator>& locators, uint32_t version = 2,
                                 uint32_t count = UINT32_MAX);
