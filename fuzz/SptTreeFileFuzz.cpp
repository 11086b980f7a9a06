// Tree model files: refused with a tree-file error or loaded whole; a loaded
// tree computes (or refuses with a message) and hands out its geometry at
// every level and from every side without reading outside its tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"
#include "content/PlnTestTrees.h"
#include "pln/TreeRT/TreeFile.h"
#include "pln/TreeRT/TreeRT.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  auto add = [&seeds](const std::string& name, const STreeFileDescription& d) {
    const std::vector<uint8_t> bytes = WriteTreeFile(d);
    seeds.emplace_back(name, std::string(bytes.begin(), bytes.end()));
  };
  add("full.spt", PlnTestFullTree());
  for (const SPlnTestSpecies& species : PlnTestSpecies()) add(species.fileName, species.make());
  STreeFileDescription extruded = PlnTestConifer();
  extruded.frondType = 1;
  extruded.texCoords = true;
  extruded.frondCoords = {{1, 0, 0, 0, 0, 1, 1, 1}};
  extruded.billboardCoords = {{1, 0, 0, 0, 0, 1, 1, 1}, {0.5f, 0, 0, 0, 0, 1, 0.5f, 1}};
  extruded.billboards360 = true;
  extruded.horizontalBillboard = true;
  add("extruded.spt", extruded);
  // The conifer with the separator before a spline's closing brace turned
  // into a zero byte: it asks for tens of thousands of leaves.
  std::vector<uint8_t> damaged = WriteTreeFile(PlnTestConifer());
  if (damaged.size() > 2042) damaged[2042] = 0;
  seeds.emplace_back("damaged_conifer.spt", std::string(damaged.begin(), damaged.end()));
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CTreeRTContext context;
  CTreeRT tree(context);
  CTreeRT::SetFadeToBillboard(context, true);
  if (!tree.LoadTree(data, size)) return 0;
  const float transform[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  if (!tree.Compute(transform, 1, true)) return 0;
  volatile float sink = 0.0f;
  const float camera[3] = {30, 5, 0};
  const float directions[][3] = {{-1, 0, 0}, {0, -0.5f, 0.866f}, {0.6f, -0.8f, 0}};
  for (const auto& direction : directions) {
    CTreeRT::SetCamera(context, camera, direction);
    for (float level : {1.0f, 0.66f, 0.5f, 0.2f, 0.0f}) {
      tree.SetLodLevel(level);
      for (int flags : {63, 15, 47}) {
        STreeGeometry g;
        tree.GetGeometry(g, flags);
        for (int i = 0; i < g.branches.stripCount; ++i) {
          if (g.branches.strips[i] && g.branches.stripLengths[i] > 0) sink = sink + g.branches.strips[i][0];
        }
        for (int i = 0; i < g.leaves0.leafCount; ++i) sink = sink + g.leaves0.cornerPointers[i][0];
        if (g.billboard1.visible) sink = sink + g.billboard1.texCoords[7];
      }
    }
  }
  float box[6];
  tree.GetBoundingBox(box);
  uint32_t count = 0;
  const float* table = tree.GetLeafBillboardTable(count);
  if (table && count > 0) sink = sink + table[count - 1];
  for (int i = 0; i < tree.GetCollisionObjectCount(); ++i) {
    uint32_t kind = 0;
    float p[3], d[3];
    tree.GetCollisionObject(i, kind, p, d);
  }
  STreeTextures textures;
  tree.GetTextures(textures);
  return 0;
}
