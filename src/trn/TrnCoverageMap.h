#pragma once
// The fog of war of the visual layer, per terrain cell: what the local
// player sees now, what was ever explored, and which cells hold occluders
// that stop the line of sight. The fog-of-war task fills the viewers on the
// main thread and starts a cycle (Upload); Process reveals them on the task
// scheduler's worker under a cycle budget, with helper threads sweeping the
// viewers ahead of it. The state word hands the viewers,
// the running cycle's bytes and the texture from one thread to the other;
// the main thread may read the shown values (GetVisibility) at any time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "geo/GeoRasterizer.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGeoMesh;
class CGeoTransform;
class CGeoVector3;
class CTrnHeightField;
class CThrTeam;

// The display's fog texture: 16-bit texels (shown now in the low byte, shown
// before in the high byte), width x height, row after row.
class ITrnCoverageTexture {
 public:
  virtual ~ITrnCoverageTexture() = default;
  // Null when the lock fails; `format` gets the texture's format code.
  virtual uint16_t* LockCoverage(uint32_t& format) = 0;
  virtual void UnlockCoverage() = 0;
};

struct STrnViewer {
  float x = 0.0f;  // cells
  float y = 0.0f;
  float radius = 0.0f;     // cells
  float eyeHeight = 0.0f;  // metres above the ground
  bool lineOfSight = false;
};

// One cell's values: the running cycle's visibility, explored (never
// decreasing but by clearing or loading), the value shown since the last
// upload and the one shown before it.
struct STrnCoverageCell {
  uint8_t visibility = 0;
  uint8_t explored = 0;
  uint8_t shown = 0;
  uint8_t shownBefore = 0;
};

// Writable references to one cell's values, which the map keeps in planes.
struct STrnCoverageCellRef {
  uint8_t& visibility;
  uint8_t& explored;
  uint8_t& shown;
  uint8_t& shownBefore;
  STrnCoverageCellRef& operator=(const STrnCoverageCell& c) {
    visibility = c.visibility;
    explored = c.explored;
    shown = c.shown;
    shownBefore = c.shownBefore;
    return *this;
  }
};

class CTrnCoverageMap {
 public:
  enum EState : uint32_t { kNotSetUp = 0, kCycleComplete = 1, kCycleRunning = 2 };
  static constexpr uint32_t kOffsetCount = 128 * 128;
  static constexpr uint32_t kSectors = 256;
  static constexpr float kOccluderUnit = 0.25f;
  static constexpr uint32_t kTextureFormatA8L8 = 17;
  static constexpr uint32_t kSavedMarker = 1;
  static constexpr uint32_t kNotSetUpMarker = 0xBAADF00D;

  struct SOffset {
    int8_t dx = 0;
    int8_t dy = 0;
    uint8_t first = 0;  // first angular sector the cell covers
    uint8_t count = 0;  // sectors covered
  };

  CTrnCoverageMap();
  ~CTrnCoverageMap();
  CTrnCoverageMap(const CTrnCoverageMap&) = delete;
  CTrnCoverageMap& operator=(const CTrnCoverageMap&) = delete;

  // Cells and occluders for the field's size, all zero; the texture may be
  // null (nothing is uploaded then) and must outlive the map otherwise.
  void Init(const CTrnHeightField& heights, ITrnCoverageTexture* texture);

  // Marks the cells under the mesh's footprint as occluders of `height`
  // metres (saturated at 127 units, 31.75 m) with the flag byte.
  void DrawMesh(const CGeoMesh& mesh, const CGeoTransform& world, float height, uint8_t flag);
  void Reveal(const STrnViewer& viewer);
  // Ends a cycle and starts the next (main thread, state 1).
  void Upload(float now, float fadeDuration);
  // Reveals viewers of the running cycle until the budget in cycles is spent
  // (at least one); back to state 1 once all are done and the fade is over.
  void Process(uint64_t budget, float now);
  void ProcessAll(float now);
  // The shown visibility at a world point, cross-faded; points outside the
  // map read its border cells.
  uint32_t GetVisibility(const CGeoVector3& point) const;
  void ClearExplored();
  void ExploreAll();

  // The explored state of a savegame. Load throws CBaseStreamException for an
  // unknown marker or a short record, and changes nothing then.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  // The fog-of-war task's viewers: rebuilt only while the state is 1.
  std::vector<STrnViewer>& GetViewers() { return m_viewers; }
  uint32_t GetState() const { return m_state.load(std::memory_order_acquire); }
  uint32_t GetViewersDone() const { return m_viewersDone; }
  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  STrnCoverageCell GetCell(uint32_t x, uint32_t y) const {
    const size_t i = size_t(y) * m_width + x;
    return {m_visibility[i], m_explored[i], m_shown[i], m_shownBefore[i]};
  }
  STrnCoverageCellRef Cell(uint32_t x, uint32_t y) {
    const size_t i = size_t(y) * m_width + x;
    return {m_visibility[i], m_explored[i], m_shown[i], m_shownBefore[i]};
  }
  // Row-major planes of width x height bytes: explored, and the value shown
  // since the last upload (main thread: Upload swaps the shown planes).
  const uint8_t* GetExploredPlane() const { return m_explored; }
  const uint8_t* GetShownPlane() const { return m_shown; }
  uint8_t GetOccluder(uint32_t x, uint32_t y) const { return m_occluders[size_t(y) * m_width + x]; }
  // Counts a change only when the byte changes, so that the viewers' sweeps
  // kept for reuse stay valid through writes of the same value.
  void SetOccluder(uint32_t x, uint32_t y, uint8_t value) {
    uint8_t& cell = m_occluders[size_t(y) * m_width + x];
    if (cell == value) return;
    cell = value;
    m_occluderVersion.fetch_add(1, std::memory_order_relaxed);
  }
  uint64_t GetOccluderChanges() const { return m_occluderVersion.load(std::memory_order_relaxed); }
  const SOffset* GetOffsets() const { return m_offsets.get(); }
  // Threads that sweep beside the one revealing (automatic by default); set
  // while no cycle runs. The cells come out the same for any number.
  void SetHelperThreads(uint32_t helpers);
  uint32_t GetHelperThreads() const { return m_helpers; }
  float GetFadeFraction() const { return m_fadeFraction.load(std::memory_order_relaxed); }

 private:
  // What one viewer reveals, kept to be applied again while the viewer, the
  // heights and the occluders stay as they were: the cells all of whose
  // sectors it sees as runs along rows, and the others it sees in part with
  // their share (sectors seen times the reciprocal of the cell's sectors),
  // all in row order. Applying it gives the cells revealing gives, whatever
  // they held before; a sweep never reads the cells, so sweeps of several
  // viewers may run at once and be applied in viewer order.
  struct SRun {
    uint32_t cell;
    uint32_t length;
  };
  struct SPartial {
    uint32_t cell;
    uint32_t share;
  };
  struct SViewerCache {
    bool valid = false;
    int32_t cx = 0;
    int32_t cy = 0;
    float radius = 0.0f;
    float eyeHeight = 0.0f;
    bool lineOfSight = false;
    uint64_t heights = 0;
    uint64_t occluders = 0;
    // Room grows to the largest record; the first counts are the record.
    std::vector<SRun> runs;
    std::vector<SPartial> partial;
    uint32_t runCount = 0;
    uint32_t partialCount = 0;
  };
  // One sweeping thread's scratch, by offset: what the cell is (off the
  // map, open, occluder), the sectors seen, the slopes of its top and of
  // its top raised 2 m.
  struct SSweepScratch {
    std::vector<uint8_t> kind;
    std::vector<uint8_t> seen;
    std::vector<float> top;
    std::vector<float> margin;
  };

  void BuildOffsets();
  // Upload's sweep: the spread of visibility between neighbours, and
  // explored, shown and the texels (of `cells` cells from `first`; texels
  // may be null) with the decay.
  void SpreadAndShow(uint32_t decay, uint16_t* texels);
  void Show(size_t first, size_t cells, uint32_t decay, uint16_t* texels);
  void UpdateFade();
  // Reveals the running cycle's viewers in order, until the deadline when
  // `bounded`; the team sweeps the viewers ahead of the one applied.
  void RevealViewers(bool bounded, uint64_t deadline);
  void RevealAll();
  // The team's share: sweeps the next unclaimed viewers until none is left
  // or the caller has stopped.
  void SweepAhead(uint32_t member);
  // Makes viewer i's record hold (sweeping with scratch `member` when it does
  // not) and marks it swept in this run.
  void SweepViewer(uint32_t i, uint32_t member);
  // Fills the record with what the viewer reveals; reads no cell values.
  void Sweep(const STrnViewer& viewer, SSweepScratch& scratch, SViewerCache& record) const;
  // The line-of-sight sweep over the first `count` offsets.
  void SweepLineOfSight(const STrnViewer& viewer, int32_t cx, int32_t cy, uint32_t count, SSweepScratch& scratch,
                        SViewerCache& record) const;
  void Apply(const SViewerCache& record);
  // visit(row start, first dx, last dx, ranks by dx) for each row of the
  // disc of the first `count` offsets around (cx, cy), clipped to the map;
  // ranks[dx] is the offset of the row's cell dx.
  template <class F>
  void ForEachDiscRow(int32_t cx, int32_t cy, uint32_t count, F&& visit) const;

  std::vector<STrnViewer> m_viewers;
  std::unique_ptr<SOffset[]> m_offsets;
  std::unique_ptr<float[]> m_distances;  // by offset: the root of dx² + dy²
  std::unique_ptr<uint16_t[]> m_ranks;   // by (dy + 64) * 128 + dx + 64: the offset's place
  const CTrnHeightField* m_heights = nullptr;
  ITrnCoverageTexture* m_texture = nullptr;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  // The cells' values as planes of one allocation: visibility (the
  // worker's while a cycle runs), explored, and two shown planes that trade
  // places at each upload, so the values shown before need no copy.
  std::unique_ptr<uint8_t[]> m_planes;
  uint8_t* m_visibility = nullptr;
  uint8_t* m_explored = nullptr;
  uint8_t* m_shown = nullptr;
  uint8_t* m_shownBefore = nullptr;
  std::unique_ptr<uint8_t[]> m_occluders;
  std::atomic<uint32_t> m_state{kNotSetUp};
  uint32_t m_viewersDone = 0;
  CGeoRasterizer m_rasterizer;
  float m_fadeStart = 0.0f;
  float m_fadeEnd = 0.0f;
  float m_fadeNow = 0.0f;
  // Written by the worker, read by the main thread at any time.
  std::atomic<float> m_fadeFraction{0.0f};
  std::atomic<int32_t> m_fadeFixed{0};
  // Counts occluder changes (the main thread's), so the worker's caches
  // notice them.
  std::atomic<uint64_t> m_occluderVersion{0};
  std::vector<SViewerCache> m_caches;  // by viewer index; the worker's
  SViewerCache m_single;               // Reveal's
  SViewerCache m_retaken;              // the worker's, for a viewer a helper is late with
  // Sweeping threads: the worker (scratch 0) and the team's helpers, made
  // at the first run that has two viewers to reveal.
  uint32_t m_helpers = 0;
  std::unique_ptr<CThrTeam> m_team;
  std::vector<SSweepScratch> m_scratch;
  // A run's hand-off: viewers from the claim counter up to the end are
  // still to be swept; a viewer's stamp is the run's number once its record
  // holds.
  std::atomic<uint32_t> m_claim{0};
  uint32_t m_claimEnd = 0;
  std::atomic<bool> m_stop{false};
  uint32_t m_run = 0;
  std::vector<std::atomic<uint32_t>> m_stamps;
};
