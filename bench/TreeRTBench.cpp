// Computing a tree model once: the three dev species (a conifer with fronds,
// a broadleaf with two leaf textures, a bush with a shadow projection), each
// loaded from its file and computed with merged strips as the plant resource
// does. The budget is 20 ms a species.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/PlnTestTrees.h"
#include "pln/TreeRT/TreeFile.h"
#include "pln/TreeRT/TreeRT.h"

namespace {

void BM_TreeCompute(benchmark::State& state) {
  const SPlnTestSpecies& species = PlnTestSpecies()[static_cast<size_t>(state.range(0))];
  state.SetLabel(species.fileName);
  const std::vector<uint8_t> bytes = WriteTreeFile(species.make());
  CTreeRTContext context;
  // Keeps the spline cache as a running vegetation manager does.
  CTreeRT keeper(context);
  size_t vertices = 0;
  for (auto _ : state) {
    CTreeRT tree(context);
    tree.LoadTree(bytes.data(), bytes.size());
    tree.SetBranchLightingMethod(0);
    tree.SetLeafLightingMethod(0);
    tree.SetFrondLightingMethod(0);
    tree.SetLodDistances(10.0f, 25.0f);
    if (!tree.Compute(nullptr, 1, true)) state.SkipWithError(tree.GetLastErrorText().c_str());
    vertices = tree.BranchGeometry()->StoredVertexCount() + tree.FrondGeometry()->StoredVertexCount();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_TreeCompute)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
