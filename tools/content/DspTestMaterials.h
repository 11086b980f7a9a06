#pragma once
// Material records and mesh bodies of display resources, written field by
// field for fixtures: every record form (the four versioned ones, the last
// one and the old byte-counted one) and the mesh body with or without magic.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dsp/DspMaterial.h"
#include "content/DspTestMeshes.h"

struct STestMaterialRecord {
  uint32_t form = 0xFADED005;  // 0: the old form, whose first word is the flags
  uint32_t flags = 0;
  int32_t parameterVersion = -1;  // written by forms 4 and 5
  std::vector<SDspMaterialTexture> textures;
  std::vector<SDspMaterialColor> colors;
  std::vector<SDspMaterialScalar> scalars;
  std::vector<uint32_t> words;
  std::vector<std::string> strings;
};

// The record alone; with a type code in front when `code` is not 0.
std::string TestWriteMaterialRecord(const STestMaterialRecord& record, uint16_t code = 0);

struct STestMeshBody {
  bool magic = true;
  int32_t version = 1;
  float box[6] = {-1, -1, -1, 1, 1, 1};
  // Sub-mesh and the material bytes behind it (type code and record).
  std::vector<std::pair<STestSubMesh, std::string>> parts;
  float records[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

std::string TestWriteMeshBody(const STestMeshBody& body);
