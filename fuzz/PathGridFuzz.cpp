// The game's path grid from arbitrary bytes: a blocking bitmap, blockers with
// box footprints at any transform (non-finite and far away too) queued while
// a game loads, then added, moved and removed while it runs, with or without
// placement meshes; map areas blocked and freed (any bounds); queries,
// lengths, line tests and cell searches with any floats; scheduled rect
// searches restarted by the changes. The rect world is checked after every
// change; a fault aborts.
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

#include "FuzzQuietLogger.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdBitGrid.h"
#include "geo/GeoMesh.h"
#include "path/GdPathGrid.h"
#include "path/core/PathRectWorldCheck.h"

namespace {

// Deals out the input from front to back. Once the bytes run out every read gives 0 instead of
// failing, so a short input still completes the operation it has begun.
class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_pos < m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Puts the first byte lowest, whatever the machine: the bytes 01 02 00 00 give 513.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return v;
  }
  // Copies the bits instead of converting the number, so NaN, infinities and denormals all come
  // up.
  float Float() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }
  // A coordinate: mostly near the grid, sometimes any float at all.
  float Coordinate(float extent) {
    // Kinds 0 to 199 spread evenly from -2 to just under extent + 2, so points also land a little
    // outside the grid: with extent 14, kind 100 gives 0.5 * 18 - 2 = 7. Kinds 200 to 255 take
    // four more bytes as a raw float. An exhausted input gives -2.
    const uint8_t kind = Byte();
    if (kind < 200) return static_cast<float>(kind) / 200.0f * (extent + 4.0f) - 2.0f;
    return Float();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Adds vertices and indices as given, without comparing them, which lets a mesh hold an index that
// has no vertex.
CGeoMesh Mesh(std::initializer_list<SGeoMeshVertex> vertices, std::initializer_list<uint16_t> indices) {
  CGeoMesh m;
  for (const SGeoMeshVertex& v : vertices) m.GetVertices().Add(v);
  for (uint16_t i : indices) m.GetIndices().Add(i);
  return m;
}

// The footprints blockers choose from: a square, a long thin strip, a triangle with huge sides,
// one with non-finite corners, an empty mesh and one with a bad index. Blockers keep pointers into
// the list, so it must not grow after construction.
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

// A blocking entity whose transform the input sets.
class CBlocker : public CGdEntityPositioned {
 public:
  CBlocker() : CGdEntityPositioned(kGdCategoryBuilding, 0, CGeoVector3(), 0.0f) {}
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override {
    CGdTarget target;
    target.ref = GetRef();
    return target;
  }
  // Returns whatever was last written to the field, so the harness sets the transform before it
  // hands the blocker to the grid.
  CGeoTransform GetTransform() const override { return transform; }
  CGeoTransform transform;
  // The mesh of the latest add. It stays null for a blocker first picked by a remove or a move,
  // and those calls then pass null on.
  const CGeoMesh* mesh = nullptr;
};

// An odd first byte gives twelve raw floats, so the matrix need not be a rotation and the position
// may be non-finite. An even one gives a turn about the y axis at height 0.
CGeoTransform ReadTransform(CReader& in, float extentMetres) {
  CGeoTransform t;
  if (in.Byte() & 1) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) t.rotation.m[r][c] = in.Float();
    }
    t.translation = {in.Float(), in.Float(), in.Float()};
    return t;
  }
  // A byte covers 0 to 6.375 radians, slightly more than a full turn.
  const float yaw = static_cast<float>(in.Byte()) / 40.0f;
  t.rotation.m[0][0] = std::cos(yaw);
  t.rotation.m[0][2] = -std::sin(yaw);
  t.rotation.m[2][0] = std::sin(yaw);
  t.rotation.m[2][2] = std::cos(yaw);
  t.translation = {in.Coordinate(extentMetres), 0.0f, in.Coordinate(extentMetres)};
  return t;
}

void Fail(const char* what, const std::string& fault) {
  std::fprintf(stderr, "path grid fault after %s: %s\n", what, fault.c_str());
  std::abort();
}

// Does nothing while the grid is not live. The connected flag goes to the checker unchanged, and
// the caller must keep it in line with what was done to the grid.
void Check(const CGdPathGrid& grid, bool connected, const char* after) {
  if (!grid.IsLive()) return;
  const std::string fault = PathCheckRectWorld(grid.GetRectWorld(), connected);
  if (!fault.empty()) Fail(after, fault);
}

// A rect path steps from rect to neighbouring rect.
template <class Machine>
void CheckPath(const Machine& m) {
  if (!m.IsPathFound()) return;
  const CPathRect* prev = nullptr;
  for (const CPathRect* r : m.GetPath()) {
    // The neighbour list is searched from the earlier rect to the later one only. An empty path or
    // a single rect passes.
    if (prev && std::find(prev->GetNeighbours().begin(), prev->GetNeighbours().end(), r) ==
                    prev->GetNeighbours().end()) {
      Fail("a search", "path steps between rects that do not touch");
    }
    prev = r;
  }
}

SGdPoint2 Point(CReader& in, float extent) { return {in.Coordinate(extent), in.Coordinate(extent)}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("PathGridFuzz");
  static const SMeshes meshes;
  CReader in(data, size);
  const uint32_t mw = 1 + in.Byte() % 24;
  const uint32_t mh = 1 + in.Byte() % 24;
  CGdBitGrid bits(mw, mh);
  // Each row starts on a fresh byte, lowest bit first. A map 10 cells wide uses two bytes a row
  // and ignores the upper six bits of the second.
  for (uint32_t y = 0; y < mh; ++y) {
    for (uint32_t x = 0; x < mw; x += 8) {
      const uint8_t b = in.Byte();
      for (uint32_t k = 0; k < 8 && x + k < mw; ++k) bits.Set(x + k, y, (b >> k) & 1);
    }
  }
  // Follows the longer side, so on a map that is not square many coordinates fall beyond the
  // shorter one.
  const float extent = 1.4f * static_cast<float>(std::max(mw, mh));
  CGdTriggerManager triggers;
  CGdIdAdministration ids(1);
  // The grid and the searches are declared after the services, so they are destroyed before them.
  const CGdServicesScope scope(SGdServices{.triggerManager = &triggers, .idAdministration = &ids});
  CGdPathGrid grid(mw, mh, bits);
  std::vector<CBlocker*> blockers;  // owned by the registry
  // Picks one of at most eight blockers. An index past the end creates the next one: with two
  // blockers, index 5 makes the third. The same blocker can thus be added twice, or removed
  // without ever being added.
  auto blocker = [&]() -> CBlocker& {
    const size_t i = in.Byte() % 8u;
    if (i >= blockers.size()) {
      blockers.push_back(new CBlocker());
      ids.RegisterEntity(blockers.back());
      return *blockers.back();
    }
    return *blockers[i];
  };
  auto mesh = [&]() { return &meshes.list[in.Byte() % meshes.list.size()]; };
  // Declared after the grid, so searches still held at the end are destroyed before the grid that
  // made them.
  std::vector<std::unique_ptr<CGdPathMachineRect>> searches;
  std::vector<std::unique_ptr<CGdPathMachineRectRange>> rangeSearches;

  // Footprints queued while the map loads, then the first build.
  ids.SetState(kGdStateLoadingMap);
  for (uint32_t i = in.Byte() % 4; i > 0; --i) {
    CBlocker& b = blocker();
    b.transform = ReadTransform(in, extent);
    b.mesh = mesh();
    grid.AddBlocker(b, b.mesh, nullptr);
  }
  ids.SetState(kGdStateRunning);
  grid.FlushPendingBlockers(false);
  // Whether the checker is told to expect a connected rect world. It turns false when a blocker
  // with a placement mesh is added to a live grid, and true again only after a full build.
  bool connected = true;
  Check(grid, connected, "the first build");

  // The cap of 48 bounds the time of one input. Input is tested only between operations, so the
  // last one may run partly on zeros.
  for (int op = 0; op < 48 && in.More(); ++op) {
    switch (in.Byte() % 7) {
      case 0: {  // add
        CBlocker& b = blocker();
        b.transform = ReadTransform(in, extent);
        b.mesh = mesh();
        const bool placement = (in.Byte() & 3) == 0;
        // Worked out before the add, from the grid's state at that moment. Once false it stays
        // false through later adds.
        connected = connected && !(placement && grid.IsLive());
        grid.AddBlocker(b, b.mesh, placement ? b.mesh : nullptr);
        Check(grid, connected, "adding a blocker");
        break;
      }
      case 1: {  // remove, where it is or anywhere
        CBlocker& b = blocker();
        if ((in.Byte() & 1) && grid.IsLive()) {
          // This transform is read from the input and need not match where the blocker stands, so
          // the grid may be asked to clear a place it never filled.
          grid.RemoveBlockerAt(b, b.mesh, ReadTransform(in, extent));
        } else {
          grid.RemoveBlocker(b, b.mesh);
        }
        Check(grid, connected, "removing a blocker");
        break;
      }
      case 2: {  // move
        CBlocker& b = blocker();
        // Saved before the overwrite, because the grid is given the old place separately from the
        // entity's new one.
        const CGeoTransform old = b.transform;
        b.transform = ReadTransform(in, extent);
        // Half of the moves keep x, so the position changes along the other axes alone.
        if (in.Byte() & 1) b.transform.translation.x = old.translation.x;
        grid.MoveBlocker(b, b.mesh, old, nullptr);
        Check(grid, connected, "moving a blocker");
        break;
      }
      case 3: {  // map cells change
        const uint8_t kind = in.Byte();
        // Starts run from one cell before the map to one past it: -1 to 10 for a width of 10. The
        // ends lie up to two cells further.
        int32_t x0 = static_cast<int32_t>(in.Byte() % (mw + 2)) - 1;
        int32_t y0 = static_cast<int32_t>(in.Byte() % (mh + 2)) - 1;
        int32_t x1 = x0 + in.Byte() % 3;
        int32_t y1 = y0 + in.Byte() % 3;
        // Ends may now be any integer, even below the start, which makes the area empty.
        if (kind & 4) {
          x1 = static_cast<int32_t>(in.U32());
          y1 = static_cast<int32_t>(in.U32());
        }
        const bool block = kind & 1;
        // Only this loop is clamped, which keeps Set inside the map and the loop short. The grid
        // gets the raw bounds, after the bitmap already holds the new cells.
        for (int32_t y = std::max(y0, 0); y <= std::min<int32_t>(y1, static_cast<int32_t>(mh) - 1); ++y) {
          for (int32_t x = std::max(x0, 0); x <= std::min<int32_t>(x1, static_cast<int32_t>(mw) - 1); ++x) {
            bits.Set(x, y, block);
          }
        }
        grid.UpdateWorldArea(x0, y0, x1, y1, block);
        Check(grid, connected, "a map change");
        break;
      }
      // Results are dropped: these calls are only required to return, whatever the floats, cells
      // and spans.
      case 4: {  // queries with any floats
        const SGdPoint2 a = Point(in, extent);
        const SGdPoint2 b = Point(in, extent);
        const uint8_t cls = in.Byte() % 4;
        (void)grid.GetSector(a);
        (void)grid.GetSectorAtCell(b);
        (void)grid.GetClearance(a);
        (void)grid.GetClearanceOfCell(in.U32(), in.U32());
        (void)grid.AreInSameSector(a, b);
        (void)grid.IsLineWalkable(a, b, cls, grid.GetSector(a));
        (void)grid.IsLineWalkable(a, a, cls, grid.GetSector(a));
        (void)grid.GetPathLength(a, b, in.Byte() % 2 ? 0 : in.Byte());
        (void)grid.GetRangePathLength(a.x, a.y, b.x, b.y, in.Coordinate(10), in.Coordinate(10));
        const SGeoSpan spans[2] = {{static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()), in.Byte()},
                                   {in.Byte(), in.Byte(), in.Byte()}};
        (void)grid.IsFootprintWalkable(spans, static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()));
        const float radius = in.Coordinate(3);
        // From 0 to 2040 in steps of 8, so a limit of zero is tried too.
        const uint32_t maximum = in.Byte() * 8u;
        (void)grid.FindWalkPath(nullptr, a, b, cls, radius, maximum);
        (void)grid.FindWalkRangePath(nullptr, a, b, in.Coordinate(6), in.Coordinate(6), nullptr, cls, radius,
                                     in.Coordinate(3), maximum);
        (void)grid.FindFlyPath(nullptr, a, b, radius, maximum);
        (void)grid.FindFlyRangePath(nullptr, a, b, in.Coordinate(6), in.Coordinate(6), nullptr, radius,
                                    in.Coordinate(3), maximum);
        CGdPathWayPoints points;
        grid.FindPathAi(a, b, points, nullptr);
        break;
      }
      case 5: {  // scheduled searches
        for (uint32_t n = 1 + in.Byte() % 3; n > 0; --n) {
          const SGdPoint2 a = Point(in, extent);
          const SGdPoint2 b = Point(in, extent);
          if (in.Byte() & 1) {
            searches.push_back(grid.RequestRectPath(a, b, 1 + in.Byte() % 3, nullptr));
          } else {
            rangeSearches.push_back(
                grid.RequestRectRangePath(a, b, in.Coordinate(8), in.Coordinate(8), 1 + in.Byte() % 3, nullptr));
          }
        }
        triggers.SetCurrentStep(triggers.GetCurrentStep() + 1);
        triggers.ProcessTick();
        // One time in four, and whenever the input has run out, the oldest rect search is
        // destroyed, finished or not.
        if ((in.Byte() & 3) == 0 && !searches.empty()) searches.erase(searches.begin());
        // Searches still without a path are passed over by the check.
        for (const auto& m : searches) CheckPath(*m);
        for (const auto& m : rangeSearches) CheckPath(*m);
        break;
      }
      case 6: {  // a load: changes wait, then everything is built again
        ids.SetState(kGdStateLoadingSavegame);
        CBlocker& b = blocker();
        b.transform = ReadTransform(in, extent);
        b.mesh = mesh();
        grid.AddBlocker(b, b.mesh, &meshes.list[0]);
        CBlocker& moved = blocker();
        // Drawn from the input instead of taken from the blocker, so the old place given for the
        // move is usually not the real one.
        const CGeoTransform old = ReadTransform(in, extent);
        grid.MoveBlocker(moved, b.mesh, old, nullptr);
        CBlocker& removed = blocker();
        grid.RemoveBlocker(removed, b.mesh);
        ids.SetState(kGdStateRunning);
        grid.FlushPendingBlockers(false);
        // The build starts afresh, so the placement mesh passed above does not clear the flag as
        // it would on a live grid.
        connected = true;
        Check(grid, connected, "a new build");
        // Runs the kept rect searches directly, without a tick, so they meet the newly built world
        // at once.
        for (const auto& m : searches) m->Run();
        for (const auto& m : searches) CheckPath(*m);
        break;
      }
    }
  }
  return 0;
}
