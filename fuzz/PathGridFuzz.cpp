// A rect world from arbitrary bytes: a blocking bitmap, footprints at any
// transform (non-finite and far away too) added, moved and removed, map
// cells blocked and freed, queries and searches with any floats. The world
// is checked after every change; a fault aborts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "path/core/PathGoalRect.h"
#include "path/core/PathMachine.h"
#include "path/core/PathRectWorld.h"
#include "path/core/PathRectWorldCheck.h"
#include "path/core/PathScheduler.h"
#include "trn/geo/GeoMesh.h"

namespace {

class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_pos < m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return v;
  }
  float Float() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }
  // A coordinate: mostly near the grid, sometimes any float at all.
  float Coordinate(float extent) {
    const uint8_t kind = Byte();
    if (kind < 200) return static_cast<float>(kind) / 200.0f * (extent + 4.0f) - 2.0f;
    return Float();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

CGeoMesh Mesh(std::initializer_list<SGeoMeshVertex> vertices, std::initializer_list<uint16_t> indices) {
  CGeoMesh m;
  for (const SGeoMeshVertex& v : vertices) m.GetVertices().Add(v);
  for (uint16_t i : indices) m.GetIndices().Add(i);
  return m;
}

struct SMeshes {
  std::vector<CGeoMesh> list;
  SMeshes() {
    const float inf = INFINITY;
    list.push_back(Mesh({{-1, 0, -1, 1}, {1, 0, -1, 1}, {1, 0, 1, 1}, {-1, 0, 1, 1}}, {0, 1, 2, 0, 2, 3}));
    list.push_back(Mesh({{-3, 0, -0.4f, 1}, {3, 0, -0.4f, 1}, {3, 0, 0.4f, 1}, {-3, 0, 0.4f, 1}}, {0, 1, 2, 0, 2, 3}));
    list.push_back(Mesh({{0, 0, 0, 1}, {1e30f, 0, 0, 1}, {0, 0, 1e30f, 1}}, {0, 1, 2}));
    list.push_back(Mesh({{NAN, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, inf, 1}}, {0, 1, 2}));
    list.push_back(Mesh({}, {}));
    list.push_back(Mesh({{0, 0, 0, 1}, {2, 0, 0, 1}}, {0, 1, 7}));  // an index past the vertices
  }
};

struct SPlaced {
  uint32_t entity;
  CGeoTransform transform;
  const CGeoMesh* mesh;
};

CGeoTransform ReadTransform(CReader& in, float extentMetres) {
  CGeoTransform t;
  if (in.Byte() & 1) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) t.rotation.m[r][c] = in.Float();
    }
    t.translation = {in.Float(), in.Float(), in.Float()};
    return t;
  }
  const float yaw = static_cast<float>(in.Byte()) / 40.0f;
  t.rotation.m[0][0] = std::cos(yaw);
  t.rotation.m[0][2] = -std::sin(yaw);
  t.rotation.m[2][0] = std::sin(yaw);
  t.rotation.m[2][2] = std::cos(yaw);
  t.translation = {in.Coordinate(extentMetres), 0.0f, in.Coordinate(extentMetres)};
  return t;
}

void Check(const CPathRectWorld& world, bool connected, const char* after) {
  const std::string fault = PathCheckRectWorld(world, connected);
  if (fault.empty()) return;
  std::fprintf(stderr, "rect world fault after %s: %s\n", after, fault.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const SMeshes meshes;
  CReader in(data, size);
  const uint32_t mw = 1 + in.Byte() % 24;
  const uint32_t mh = 1 + in.Byte() % 24;
  const uint32_t stride = (mw + 31) / 32;
  std::vector<uint32_t> bits(size_t{stride} * mh, 0);
  for (uint32_t y = 0; y < mh; ++y) {
    for (uint32_t x = 0; x < mw; x += 8) {
      const uint8_t b = in.Byte();
      for (uint32_t k = 0; k < 8 && x + k < mw; ++k) {
        if ((b >> k) & 1) bits[y * stride + (x + k) / 32] |= 1u << ((x + k) % 32);
      }
    }
  }
  const SPathBlockingBitmap bitmap{mw, mh, stride, bits};
  const uint16_t w = static_cast<uint16_t>(2 * mw);
  const uint16_t h = static_cast<uint16_t>(2 * mh);
  const float extent = 0.7f * static_cast<float>(std::max(w, h));
  CPathClearanceGrid grid(w, h);
  CPathRectWorld world(w, h, bitmap, grid);
  std::vector<SPlaced> placed;

  // Footprints queued while the map loads, then the first build.
  const uint32_t queued = in.Byte() % 4;
  for (uint32_t i = 0; i < queued; ++i) {
    const SPlaced p{i + 1, ReadTransform(in, extent), &meshes.list[in.Byte() % meshes.list.size()]};
    world.QueueFootprint(p.entity, p.transform, p.mesh);
    placed.push_back(p);
  }
  if (in.Byte() & 1) world.UnqueueFootprint(1);
  world.FlushQueuedFootprints(false);
  Check(world, true, "the first build");

  bool connected = true;
  const CPathRectWorldMap map(&world.GetQuadTree());
  for (int op = 0; op < 48 && in.More(); ++op) {
    switch (in.Byte() % 6) {
      case 0: {  // add
        const SPlaced p{in.Byte() % 8u + 1u, ReadTransform(in, extent), &meshes.list[in.Byte() % meshes.list.size()]};
        const bool placement = (in.Byte() & 3) == 0;
        connected = connected && !placement;
        world.AddFootprint(p.entity, p.transform, p.mesh, placement ? p.mesh : nullptr, true);
        placed.push_back(p);
        Check(world, connected, "adding a footprint");
        break;
      }
      case 1: {  // remove, where it was or anywhere
        if (placed.empty()) break;
        const size_t i = in.Byte() % placed.size();
        const SPlaced p = placed[i];
        if (in.Byte() & 1) {
          world.RemoveFootprint(p.entity, ReadTransform(in, extent), p.mesh, true);
        } else {
          world.RemoveFootprint(p.entity, p.transform, p.mesh, true);
          placed.erase(placed.begin() + static_cast<ptrdiff_t>(i));
        }
        Check(world, connected, "removing a footprint");
        break;
      }
      case 2: {  // move
        if (placed.empty()) break;
        SPlaced& p = placed[in.Byte() % placed.size()];
        world.RemoveFootprint(p.entity, p.transform, p.mesh, true);
        p.transform = ReadTransform(in, extent);
        world.AddFootprint(p.entity, p.transform, p.mesh, nullptr, true);
        Check(world, connected, "moving a footprint");
        break;
      }
      case 3: {  // map cells change
        const uint8_t kind = in.Byte();
        uint32_t x0 = in.Byte() % (mw + 2);
        uint32_t y0 = in.Byte() % (mh + 2);
        uint32_t x1 = x0 + in.Byte() % 3;
        uint32_t y1 = y0 + in.Byte() % 3;
        if (kind & 4) {
          x1 = in.U32();
          y1 = in.U32();
        }
        const bool block = kind & 1;
        for (uint32_t y = y0; y <= std::min(y1, mh - 1); ++y) {
          for (uint32_t x = x0; x <= std::min(x1, mw - 1); ++x) {
            uint32_t& word = bits[y * stride + x / 32];
            word = block ? (word | (1u << (x % 32))) : (word & ~(1u << (x % 32)));
          }
        }
        if (block) {
          world.OnWorldAreaBlocked(x0, y0, x1, y1, true);
        } else {
          world.OnWorldAreaFreed(x0, y0, x1, y1, true);
        }
        Check(world, connected, "a map change");
        break;
      }
      case 4: {  // queries
        const SPathPoint a{in.Coordinate(w), in.Coordinate(h)};
        const SPathPoint b{in.Coordinate(w), in.Coordinate(h)};
        (void)world.GetRect(a);
        (void)world.GetSector(b);
        (void)world.GetClearance(a);
        (void)world.IsSameSector(a, b);
        (void)map.FindRect(b);
        std::vector<CPathRect*> crossed;
        world.GetQuadTree().CollectRectsOnSegment(SGeoCenteredSegment2::FromPoints(a.x, a.y, b.x, b.y), crossed);
        const SGeoSpan spans[2] = {{static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()), in.Byte()},
                                   {in.Byte(), in.Byte(), in.Byte()}};
        (void)world.IsFootprintWalkable(spans, static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()));
        break;
      }
      case 5: {  // searches through the scheduler
        CPathScheduler scheduler;
        std::vector<std::unique_ptr<CPathMachine<CPathGoalRect, CPathRectWorldMap>>> machines;
        const uint32_t n = 1 + in.Byte() % 4;
        for (uint32_t k = 0; k < n; ++k) {
          const SPathPoint a{in.Coordinate(w), in.Coordinate(h)};
          const SPathPoint b{in.Coordinate(w), in.Coordinate(h)};
          machines.push_back(std::make_unique<CPathMachine<CPathGoalRect, CPathRectWorldMap>>(
              CPathGoalRect(&map, a, b, 1 + in.Byte() % 3, in.Byte() % 64), &map));
          scheduler.AddMachine(machines.back().get());
        }
        scheduler.Step();
        if (in.Byte() & 1) machines.pop_back();
        scheduler.RestartAll();
        scheduler.Step();
        for (const auto& m : machines) {
          if (!m->IsPathFound()) continue;
          // A path walks from the start rect through neighbours.
          const CPathRect* prev = nullptr;
          for (const CPathRect* r : m->GetPath()) {
            if (prev && std::find(prev->GetNeighbours().begin(), prev->GetNeighbours().end(), r) ==
                            prev->GetNeighbours().end()) {
              std::fprintf(stderr, "path steps between rects that do not touch\n");
              std::abort();
            }
            prev = r;
          }
        }
        break;
      }
    }
  }
  return 0;
}
