/*
 * Ties one tree together: it loads and computes a tree once, then chooses levels of detail and
 * hands out pointers to its geometry. A master and its instances hold the same SShared; an
 * instance adds only its own position and level of detail. Settings go in first, Compute turns
 * them into geometry, box, shadow coordinates and billboard corners, and GetGeometry reads the
 * result. Camera changes are kept in the context and only mark dependent data as stale, to be
 * worked out again when asked for. Most operations run inside a guard that turns exceptions into
 * the context's last-error text.
 */
#include "pln/TreeRT/TreeRT.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "pln/TreeRT/BranchNode.h"
#include "pln/TreeRT/TreeFile.h"
#include "pln/TreeRT/TreeLighting.h"

namespace {
// Runs an operation; anything thrown becomes the context's last-error text
// with the operation's label (formatted as into a 1024-character buffer).
template <class Fn>
bool TreeGuard(CTreeRTContext& context, const char* label, Fn&& fn) {
  char text[1024];
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    std::snprintf(text, sizeof(text), "%s - failed [%s]", label, e.what());
  } catch (...) {
    std::snprintf(text, sizeof(text), "%s - threw an unknown system exception", label);
  }
  context.SetLastErrorText(text);
  return false;
}
}  // namespace

// For settings that Compute reads: once the tree is computed they could no longer reach the
// geometry, so the change is refused with an error text instead of being stored without effect.
template <class Fn>
void CTreeRT::SetBeforeCompute(const char* label, const char* name, Fn&& fn) {
  TreeGuard(*m_context, label, [&] {
    if (m_shared->computed) {
      StoreError((std::string(name) + "() has no effect after Compute() has been called").c_str());
      return;
    }
    fn();
  });
}

// Members are initialised in the order of their declaration, so wind has to be declared before the
// branch, card and frond geometry, which are built with a reference to it.
CTreeRT::SShared::SShared(CTreeRTContext& context)
    : wind(std::make_unique<CWindState>()),
      model(std::make_unique<CTreeModel>()),
      branches(std::make_unique<CStripGeometry>(context, *wind, false)),
      leafCards(std::make_unique<CLeafCardGeometry>(context, *wind)),
      lighting(std::make_unique<CLightingSettings>()),
      fronds(std::make_unique<CFrondEngine>(context)),
      frondGeometry(std::make_unique<CStripGeometry>(context, *wind, true)) {}

CTreeRT::SShared::~SShared() = default;

// Makes a master. It is entered in the context's list of masters, through which wind and camera
// events reach the shared state; instances are not entered there.
CTreeRT::CTreeRT(CTreeRTContext& context) : m_context(&context) {
  TreeGuard(context, "CTreeRT::CTreeRT( )", [&] {
    m_shared = std::make_shared<SShared>(context);
    m_shared->instances.reserve(4);
  });
  context.m_masters.push_back(this);
  ++context.m_liveCount;
}

// Makes an instance that shares the source's data. Position and level of detail start as the
// source's values and are independent afterwards.
CTreeRT::CTreeRT(CTreeRT* source) : m_context(source->m_context) {
  TreeGuard(*m_context, "CTreeRT::CTreeRT(CTreeRT*)", [&] {
    m_shared = source->m_shared;
    m_instance = std::make_unique<SInstance>();
    m_instance->master = source;
    const float* p = source->GetTreePosition();
    std::copy(p, p + 3, m_instance->position);
    m_instance->lodLevel = source->GetLodLevel();
    m_shared->instances.push_back(this);
  });
  ++m_context->m_liveCount;
}

// Takes the tree off whichever list names it, so that no event or instance list keeps a dangling
// pointer, then gives up its share of the data.
CTreeRT::~CTreeRT() {
  CTreeRTContext& context = *m_context;
  if (m_instance) {
    auto& list = m_shared->instances;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  } else {
    auto& masters = context.m_masters;
    masters.erase(std::remove(masters.begin(), masters.end(), this), masters.end());
  }
  // A count of 1 means this tree is the last holder, so growth data that is still intact is freed
  // through its own path before the shared state goes.
  if (m_shared && m_shared.use_count() == 1) {
    if (m_shared->model->transientIntact) {
      m_shared->model->DeleteTransientData();
      if (m_shared->fronds) m_shared->fronds->FreeData();
    } else {
      context.SetLastErrorText("DeleteTransientData() called with no intact transient data");
    }
  }
  m_shared.reset();
  // The spline cache belongs to the context and serves its trees together, so it is emptied only
  // when the last live tree has gone.
  if (--context.m_liveCount == 0) context.SplineCache().Clear();
}

void CTreeRT::StoreError(const char* what) { m_context->SetLastErrorText(what); }

// Returns false when reading or the steps after it throw; the reason is then in the last-error
// text.
bool CTreeRT::LoadTree(const uint8_t* data, size_t size) {
  return TreeGuard(*m_context, "CTreeRT::LoadTree", [&] {
    CTreeFileReader reader(data, size);
    reader.Read(*this);
    FinishLoad();
  });
}

// Carries values the reader stored over to the objects that act on them. The lighting methods go
// through their setters because those also set the staticLighting flags of the geometry.
void CTreeRT::FinishLoad() {
  SShared& s = *m_shared;
  SetBranchLightingMethod(s.lighting->branchMethod);
  SetLeafLightingMethod(s.lighting->leafMethod);
  SetFrondLightingMethod(s.lighting->frondMethod);
  s.windLevel = s.model->windLevel;
  s.firstFrondLevel = s.fronds->level;
  // Kind 2 is stored as kind 1 with a shift of 0.5, so the rest of the code needs no separate case
  // for it.
  if (s.transitionKind == 2) {
    s.transitionKind = 1;
    s.transitionShift = 0.5f;
  }
  s.wind->SetWindMatrixRange(0, m_context->GetWindMatrixCount());
}

// Both values are read by the model's growth, size as the middle of the range and variance as its
// half width: 10 and 2 grow a tree of 8 to 12.
void CTreeRT::SetTreeSize(float size, float variance) {
  TreeGuard(*m_context, "CTreeRT::SetTreeSize", [&] {
    if (size <= 0.0f) {
      StoreError("SetTreeSize() is only valid for size values greater than 0.0");
      return;
    }
    if (!m_shared->model->transientIntact) {
      StoreError("SetTreeSize() has no effect after DeleteTransientData() has been called");
      return;
    }
    m_shared->model->size = size;
    m_shared->model->sizeVariance = variance;
  });
}

// Method 1 asks for colours worked out on the processor, so the geometry is told as well; the leaf
// and frond setters follow the same pattern.
void CTreeRT::SetBranchLightingMethod(int method) {
  SetBeforeCompute("CTreeRT::SetBranchLightingMethod", "SetBranchLightingMethod", [&] {
    m_shared->lighting->branchMethod = method;
    m_shared->branches->staticLighting = method == 1;
  });
}

void CTreeRT::SetLeafLightingMethod(int method) {
  SetBeforeCompute("CTreeRT::SetLeafLightingMethod", "SetLeafLightingMethod", [&] {
    m_shared->lighting->leafMethod = method;
    m_shared->leafCards->staticLighting = method == 1;
  });
}

void CTreeRT::SetFrondLightingMethod(int method) {
  SetBeforeCompute("CTreeRT::SetFrondLightingMethod", "SetFrondLightingMethod", [&] {
    m_shared->lighting->frondMethod = method;
    m_shared->frondGeometry->staticLighting = method == 1;
  });
}

// Method 1 makes GetGeometry work out wind positions for the level it returns. The method is kept
// in the wind state, which the event handling reads, and in the geometry.
void CTreeRT::SetBranchWindMethod(int method) {
  SetBeforeCompute("CTreeRT::SetBranchWindMethod", "SetBranchWindMethod", [&] {
    m_shared->wind->branchMethod = method;
    m_shared->branches->SetWindMethod(method);
  });
}

void CTreeRT::SetFrondWindMethod(int method) {
  SetBeforeCompute("CTreeRT::SetFrondWindMethod", "SetFrondWindMethod", [&] {
    m_shared->wind->frondMethod = method;
    m_shared->frondGeometry->SetWindMethod(method);
  });
}

void CTreeRT::SetLeafWindMethod(int method) {
  SetBeforeCompute("CTreeRT::SetLeafWindMethod", "SetLeafWindMethod", [&] {
    m_shared->wind->leafMethod = method;
    // Method 2 is the only one that turns wind off for the cards.
    m_shared->leafCards->hasWind = method != 2;
  });
}

void CTreeRT::SetNumLeafRockingGroups(int count) {
  SetBeforeCompute("CTreeRT::SetLeafRockingState", "SetNumLeafRockingGroups", [&] {
    // Zero becomes one group, since the card tables are sized by the group count.
    m_shared->model->leafSettings.rockingGroups = count == 0 ? 1 : count;
  });
}

// The distances belong to the shared model, so they hold for the master and its instances alike,
// and they take effect at the next ComputeLodLevel.
void CTreeRT::SetLodDistances(float nearDistance, float farDistance) {
  m_shared->model->lodNear = nearDistance;
  m_shared->model->lodFar = farDistance;
}

void CTreeRT::EnableLeafRocking(bool enable) { m_shared->wind->leafRocking = enable; }

// Frees the strips only when asked through a master that is computed and has no instance left;
// otherwise the call changes nothing and reports nothing.
void CTreeRT::DeleteBranchGeometry() {
  TreeGuard(*m_context, "CTreeRT::DeleteBranchGeometry", [&] {
    if (!m_instance && m_shared->computed && m_shared.use_count() == 1 && m_shared->branches) {
      // Levels are still chosen after the strips went to the drawer's buffers.
      m_shared->deletedBranchLodCount = m_shared->branches->lodCount;
      m_shared->branches.reset();
    }
  });
}

void CTreeRT::DeleteFrondGeometry() {
  TreeGuard(*m_context, "CTreeRT::DeleteFrondGeometry", [&] {
    // The frond level count needs no copy here, because Compute already stored it in
    // frondLodCount.
    if (!m_instance && m_shared->computed && m_shared.use_count() == 1) m_shared->frondGeometry.reset();
  });
}

// Returns null once the growth data is gone or when making the instance throws. The object comes
// from new and the shared list only records its address, so deleting it is up to the caller.
CTreeRT* CTreeRT::MakeInstance() {
  CTreeRT* made = nullptr;
  TreeGuard(*m_context, "CTreeRT::MakeInstance", [&] {
    if (!m_shared->model->transientIntact) {
      StoreError("cannot MakeInstance() after calling DeleteTransientData()");
      return;
    }
    made = new CTreeRT(this);
  });
  return made;
}

// ---------------------------------------------------------------------------
// Level of detail

SLodFade CTreeRT::ComputeLodFade(float v, int n, float c, float s, float e, float a) {
  // Turns the level v, where 1 is nearest, into one or two of n levels with an alpha for each. An
  // alpha of a shows a level in full and 255 is the faded end. Within c of a boundary between two
  // levels both are returned; elsewhere there is one level and level2 is -1.
  SLodFade out;
  const float nf = static_cast<float>(n);
  // The nearest boundary: v = 0.5 and n = 4 give floor(2 + 0.5) = 2, the border between levels 1
  // and 2. Boundaries 0 and n have a level on one side only and never blend.
  const int w = TreeTruncToInt(std::floor((1.0f - v) * nf + 0.5f));
  const float b = (1.0f - v) - static_cast<float>(w) / nf;
  if (w > 0 && w < n && std::fabs(b) <= c) {
    // Runs from 0 at the near edge of the band through 0.5 at the boundary to 1 at the far edge.
    const float ee = 1.0f - (c - b) / (2.0f * c);
    // With s = 0.5 the next level fades in over the first half of the band and the old one fades
    // out over the second, so at the boundary both have alpha a. The caps at 1 keep the bases
    // given to pow from going negative.
    const float f = std::min(1.0f - (ee - s) / (1.0f - s), 1.0f);
    const float nn = std::min(ee / (1.0f - s), 1.0f);
    out.level1 = w - 1;
    out.alpha1 = a + (255.0f - a) * std::pow(1.0f - f, e);
    out.level2 = w;
    out.alpha2 = a + (255.0f - a) * std::pow(1.0f - nn, e);
  } else {
    // v = 0 gives n, one past the end, so it is held at the last level.
    out.level1 = std::min(TreeTruncToInt((1.0f - v) * nf), n - 1);
    out.alpha1 = a;
    out.level2 = -1;
    out.alpha2 = 255.0f;
  }
  return out;
}

float CTreeRT::GetLodLevel() const { return m_instance ? m_instance->lodLevel : m_shared->model->lodLevel; }

void CTreeRT::SetLodLevel(float level) {
  // Written as a negated range test so that NaN is refused too.
  if (!(level >= 0.0f && level <= 1.0f)) {
    StoreError("SetLodLevel() expects a value in the range of 0.0 to 1.0");
    return;
  }
  if (m_instance) {
    m_instance->lodLevel = level;
  } else {
    m_shared->model->lodLevel = level;
  }
}

const float* CTreeRT::GetLeafLodSizeAdjustments() {
  const float* result = nullptr;
  TreeGuard(*m_context, "CTreeRT::GetLeafLodSizeAdjustments", [&] {
    auto& a = m_shared->leafSizeAdjustments;
    if (a.empty()) {
      const int count = std::max(m_shared->model->leafSettings.leafLodCount, 1);
      a.resize(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) a[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i) * m_shared->leafSizeIncrease;
    }
    result = a.data();
  });
  return result;
}

// Moves only this tree: an instance writes its own position and a master the model's.
void CTreeRT::SetTreePosition(float x, float y, float z) {
  if (m_instance) {
    m_instance->position[0] = x;
    m_instance->position[1] = y;
    m_instance->position[2] = z;
  } else {
    m_shared->model->position = {x, y, z};
  }
}

// Callers read three floats from the pointer, the instance constructor among them, so x, y and z
// of the model's position have to stay adjacent and in this order.
const float* CTreeRT::GetTreePosition() const {
  return m_instance ? m_instance->position : &m_shared->model->position.x;
}

// ---------------------------------------------------------------------------
// Queries

int CTreeRT::GetCollisionObjectCount() const {
  return m_shared->collision ? static_cast<int>(m_shared->collision->size()) : 0;
}

// On either error the output arguments are left as they were, so a caller has to check the count
// first.
void CTreeRT::GetCollisionObject(int index, uint32_t& kind, float position[3], float dimensions[3]) {
  if (!m_shared->collision) {
    StoreError("no collision objects are stored with this tree");
    return;
  }
  const int count = GetCollisionObjectCount();
  if (index < 0 || index >= count) {
    char text[128];
    std::snprintf(text, sizeof(text), "collision object index (%d) exceeds maximum index (%d)", index, count);
    StoreError(text);
    return;
  }
  const SCollisionObject& o = (*m_shared->collision)[static_cast<size_t>(index)];
  kind = o.kind;
  std::copy(o.position, o.position + 3, position);
  std::copy(o.dimensions, o.dimensions + 3, dimensions);
}

// The names are pointers into strings held by the shared state, so they last no longer than those
// strings. The composite and shadow names are left untouched when the tree has none.
void CTreeRT::GetTextures(STreeTextures& textures) {
  TreeGuard(*m_context, "CTreeRT::GetTextures", [&] {
    const SShared& s = *m_shared;
    textures.branchTexture = s.model->branchTexture.c_str();
    textures.leafTextures.clear();
    for (const auto& t : s.model->leafSettings.textures) textures.leafTextures.push_back(t.fileName.c_str());
    textures.frondTextures.clear();
    for (const auto& t : s.fronds->textures) textures.frondTextures.push_back(t.fileName.c_str());
    if (s.texCoords) textures.compositeTexture = s.texCoords->compositeName.c_str();
    if (s.shadow) textures.shadowTexture = s.shadow->textureName.c_str();
  });
}

const float* CTreeRT::GetBranchMaterial() const { return m_shared->lighting->branchMaterial.data(); }
const float* CTreeRT::GetLeafMaterial() const { return m_shared->lighting->leafMaterial.data(); }
const float* CTreeRT::GetFrondMaterial() const { return m_shared->lighting->frondMaterial.data(); }

// ---------------------------------------------------------------------------
// Computing

bool CTreeRT::Compute(const float* transform, int seed, bool mergeStrips) {
  // A repeated call leaves the tree as it is and still returns true, with a note in the error
  // text. This also covers instances, since the flag is shared with their master.
  if (m_shared->computed) {
    StoreError("Compute() called more than once for single tree model (ignored)");
    return true;
  }
  TreeGuard(*m_context, "CTreeRT::Compute", [&] {
    SShared& s = *m_shared;
    CTreeModel& model = *s.model;
    if (!model.transientIntact) throw std::runtime_error("transient data deleted");
    model.SetSeed(*m_context, seed);
    model.Compute(*m_context, *s.branches, *s.fronds, *s.lighting, s.leafSizeIncrease);
    s.fronds->Compute(*s.frondGeometry, *s.lighting);
    // Kept apart from the frond geometry so that levels can still be chosen after
    // DeleteFrondGeometry.
    s.frondLodCount = s.frondGeometry->lodCount;
    const int textureCount = static_cast<int>(model.leafSettings.textures.size());
    // Checked before the card tables are sized by the group count.
    const int64_t groups = std::max(model.leafSettings.rockingGroups, 1);
    // The factor of 2 matches the two coordinate sets per texture that PrepareLeafCards makes.
    if (groups > CLeafCardGeometry::kMaxRotations || 2 * textureCount * groups > CLeafCardGeometry::kMaxRotations) {
      throw std::runtime_error("too many leaf card rotations");
    }
    model.PrepareLeafCards(*m_context, textureCount);
    // Lighting changes the colours in the leaf lists, so it has to come before Init receives those
    // lists.
    if (s.lighting->leafMethod == 1) ComputeLeafStaticLighting();
    s.wind->SetFromSettings(model.windSettings);
    s.leafCards->Init(model.leafSettings.leafLods, model.leafSettings);
    if (s.texCoords) {
      // Stops at the shorter of the two lists, so coordinates without a matching texture are
      // ignored.
      for (size_t t = 0; t < s.texCoords->leafCoords.size() && t < static_cast<size_t>(textureCount); ++t) {
        s.leafCards->SetTexCoords(static_cast<int>(t), s.texCoords->leafCoords[t].data());
      }
      // The texture index is passed on as a uint8_t, so an entry past 255 would wrap round to an
      // earlier texture.
      for (size_t t = 0; t < s.texCoords->frondCoords.size() && t < 256; ++t) {
        s.fronds->RemapTexCoords(*s.frondGeometry, static_cast<uint8_t>(t), s.texCoords->frondCoords[t].data(),
                                 m_context->invertTextureT);
      }
    }
    if (mergeStrips) {
      s.branches->MergeStrips(false);
      s.frondGeometry->MergeStrips(false);
    }
    // The transform comes before the extents, so the box, the shadow coordinates and the billboard
    // corners are all taken from the transformed tree.
    if (transform) {
      s.branches->Transform(transform);
      s.leafCards->Transform(transform);
      s.frondGeometry->Transform(transform);
      if (s.collision) {
        for (SCollisionObject& o : *s.collision) {
          // Reading and writing the same array works because TreeTransformPoint copies x, y and z
          // before it stores anything.
          TreeTransformPoint(o.position, transform, o.position);
          if (o.kind == 0) {
            // Only diagonal elements of the matrix scale the dimensions. Kinds 0 and 1 use
            // transform[0] throughout and so rely on an even scale; the remaining kinds take one
            // factor per axis.
            o.dimensions[0] *= transform[0];
          } else if (o.kind == 1) {
            o.dimensions[0] *= transform[0];
            o.dimensions[1] *= transform[0];
          } else {
            o.dimensions[0] *= transform[0];
            o.dimensions[1] *= transform[5];
            o.dimensions[2] *= transform[10];
          }
        }
      }
    }
    // One record gathers the extents of all three geometries, so the box encloses branches, leaves
    // and fronds together.
    CTreeExtents extents;
    s.branches->ComputeExtents(extents);
    s.leafCards->ComputeExtents(extents);
    s.frondGeometry->ComputeExtents(extents);
    // An empty tree keeps the default box.
    if (extents.min[0] <= extents.max[0]) {
      for (int i = 0; i < 3; ++i) {
        s.box.min[i] = extents.min[i];
        s.box.max[i] = extents.max[i];
      }
      // The billboard width is twice the greatest horizontal distance of a box corner from the
      // vertical axis through the origin: a corner at x = 3, z = 4 gives about 10. The square root
      // is approximate.
      float largest = 0.0f;
      for (float x : {s.box.min[0], s.box.max[0]}) {
        for (float z : {s.box.min[2], s.box.max[2]}) largest = std::max(largest, TreeFastSqrt(x * x + z * z));
      }
      s.box.size = 2.0f * largest;
    }
    if (s.shadow) {
      const STreeVec3 lo{s.box.min[0], s.box.min[1], s.box.min[2]}, hi{s.box.max[0], s.box.max[1], s.box.max[2]};
      const STreeVec3 centre = (lo + hi) * 0.5f;
      const STreeVec3 diagonal = hi - lo;
      // Half the box diagonal is the radius of a sphere around the whole box, which sets the
      // length of the lines the shadow coordinates are measured along.
      const float radius = 0.5f * TreeFastSqrt(diagonal.Dot(diagonal));
      const float* rect = s.texCoords ? s.texCoords->shadowRect.data() : nullptr;
      s.shadow->Apply(*s.branches, centre, radius, rect);
      s.shadow->Apply(*s.frondGeometry, centre, radius, rect);
    }
    if (s.texCoords && s.horizontalBillboard) {
      const float midY = (s.box.min[1] + s.box.max[1]) * 0.5f;
      // A flat quad at half the box's height, its corners going round from (max x, max z) by way
      // of (min x, max z).
      const float corners[12] = {s.box.max[0], midY, s.box.max[2], s.box.min[0], midY, s.box.max[2],
                                 s.box.min[0], midY, s.box.min[2], s.box.max[0], midY, s.box.min[2]};
      std::copy(corners, corners + 12, s.horizontalCorners);
    }
    // Set as the last step, so a throw anywhere above leaves the tree not computed and makes
    // Compute return false.
    s.computed = true;
  });
  return m_shared->computed;
}

// The guard of its own turns a throw into error text here, so Compute carries on without the
// lighting instead of failing.
void CTreeRT::ComputeLeafStaticLighting() {
  TreeGuard(*m_context, "CTreeRT::ComputeLeafStaticLighting", [&] {
    const STreeBox& b = m_shared->box;
    const STreeVec3 centre{(b.min[0] + b.max[0]) / 2, (b.min[1] + b.max[1]) / 2, (b.min[2] + b.max[2]) / 2};
    LightLeaves(*m_context, *m_shared->lighting, centre, m_shared->model->leafSettings.leafLods);
  });
}

// ---------------------------------------------------------------------------
// Camera and level of detail

void CTreeRT::SetCamera(CTreeRTContext& context, const float* position, const float* direction) {
  TreeGuard(context, "CTreeRT::SetCamera", [&] {
    if (!position || !direction) {
      context.SetLastErrorText("SetCamera() requires non-NULL position and direction values");
      return;
    }
    // An unchanged camera returns early, which keeps the leaf corners and billboards that are
    // already worked out.
    if (std::equal(position, position + 3, context.cameraPosition) &&
        std::equal(direction, direction + 3, context.cameraDirection)) {
      return;
    }
    std::copy(position, position + 3, context.cameraPosition);
    std::copy(direction, direction + 3, context.cameraDirection);
    NotifyAllTreesOfEvent(context, 1);
    context.ComputeCameraFacingCard(direction);
    // Marks the trees again after the facing card has changed, so nothing worked out from the
    // earlier card still counts as current.
    NotifyAllTreesOfEvent(context, 1);
    // Rounding can take a component of a unit vector slightly past 1, where asin gives NaN; hence
    // the clamp.
    const float pitch = std::asin(std::clamp(direction[1], -1.0f, 1.0f)) / kTreeDegToRad;
    // 255 up to a pitch of 30 degrees, 84 from 60 degrees on, and 169.5 halfway at 45.
    context.horizontalBillboardAlpha = 84.0f + 171.0f * std::clamp(1.0f - (pitch - 30.0f) / (60.0f - 30.0f), 0.0f, 1.0f);
  });
}

// Event 0 marks what depends on the wind, and only for methods that work it out here; event 1
// marks what depends on the camera. Going through the masters is enough, because instances share
// their state. The branch and frond geometry may have been deleted, so they are tested first.
void CTreeRT::NotifyAllTreesOfEvent(CTreeRTContext& context, int event) {
  TreeGuard(context, "CTreeRT::NotifyAllTreesOfEvent", [&] {
    for (CTreeRT* tree : context.m_masters) {
      SShared& s = *tree->m_shared;
      if (event == 0) {
        if (s.branches && s.wind->branchMethod == 1) s.branches->windPositionsCurrent = false;
        if (s.frondGeometry && s.wind->frondMethod == 1) s.frondGeometry->windPositionsCurrent = false;
        if (s.wind->leafMethod == 1 || s.wind->leafRocking) s.leafCards->InvalidateCorners();
      } else if (event == 1) {
        s.leafCards->InvalidateCorners();
        s.billboard.computed = false;
      }
    }
  });
}

void CTreeRT::ComputeLodLevel() {
  TreeGuard(*m_context, "CTreeRT::ComputeLodLevel", [&] {
    CTreeModel& model = *m_shared->model;
    if (!m_instance) {
      model.ComputeLodLevel(*m_context);
      return;
    }
    // The model's position stands in for the instance's during the computation.
    const STreeVec3 saved = model.position;
    // The model's ComputeLodLevel stores its result in the model as well as returning it, so
    // without this copy an instance would overwrite its master's level.
    const float savedLevel = model.lodLevel;
    model.position = {m_instance->position[0], m_instance->position[1], m_instance->position[2]};
    m_instance->lodLevel = model.ComputeLodLevel(*m_context);
    model.position = saved;
    model.lodLevel = savedLevel;
  });
}

namespace {
// Cuts the range 1 to 0 into n equal steps: with n = 6, a level of 1 gives 0, 0.5 gives 3, and 0
// gives 6, held at 5. With no levels the result is -1.
int16_t TreeDiscreteLod(float v, int n) {
  if (n <= 0) return -1;
  int d = TreeTruncToInt((1.0f - v) * static_cast<float>(n));
  if (d >= n) d = n - 1;
  if (d < 0) d = 0;
  return static_cast<int16_t>(d);
}
}  // namespace

// -1.0 is the mark for using the tree's own current level.
int16_t CTreeRT::GetDiscreteBranchLod(float level) const {
  return TreeDiscreteLod(level == -1.0f ? GetLodLevel() : level, GetBranchLodCount());
}

int16_t CTreeRT::GetDiscreteFrondLod(float level) const {
  return TreeDiscreteLod(level == -1.0f ? GetLodLevel() : level, GetFrondLodCount());
}

// When the tree fades to a billboard this can return one past the last leaf level, which stands
// for the billboard; GetGeometry then fills in no leaves.
int16_t CTreeRT::GetDiscreteLeafLod(float level) const {
  return TreeDiscreteLod(level == -1.0f ? GetLodLevel() : level, LeafLevelsForFade());
}

uint16_t CTreeRT::GetBranchLodCount() const {
  return m_shared->branches ? m_shared->branches->lodCount : m_shared->deletedBranchLodCount;
}
uint16_t CTreeRT::GetFrondLodCount() const { return m_shared->frondLodCount; }
// Before Compute the cards have no levels yet, so the model's setting is returned.
uint16_t CTreeRT::GetLeafLodCount() const {
  return static_cast<uint16_t>(m_shared->computed ? m_shared->leafCards->lodCount
                                                  : m_shared->model->leafSettings.leafLodCount);
}

// GetGeometry takes the first and last image without further tests, relying on this check that the
// table is not empty.
bool CTreeRT::HasBillboardImages() const { return m_shared->texCoords && !m_shared->texCoords->billboardCoords.empty(); }

int CTreeRT::LeafLevelsForFade() const {
  return GetLeafLodCount() + ((m_context->fadeToBillboard && HasBillboardImages()) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Geometry

namespace {
// Fills a description with pointers into the geometry's own arrays, so it holds only as long as
// those arrays are unchanged.
void TreeFillStrips(SGeometryStrips& out, const CStripGeometry* g, int lod, float alpha) {
  out = SGeometryStrips();
  out.alphaTest = alpha;
  // The level is reported after the geometry was deleted too: drawers keep
  // its strips in their own buffers.
  out.lodLevel = static_cast<int16_t>(lod);
  if (!g) return;
  // A level outside the range, such as -1 for a tree shown only as a billboard, leaves the strips
  // empty while the vertex streams below are still given.
  if (lod >= 0 && lod < g->lodCount) {
    out.stripCount = static_cast<int16_t>(g->stripLengths[static_cast<size_t>(lod)].size());
    out.stripLengths = g->stripLengths[static_cast<size_t>(lod)].data();
    out.strips = g->stripPointers[static_cast<size_t>(lod)].data();
  }
  out.vertexCount = static_cast<int>(g->StoredVertexCount());
  // An empty array becomes null, which tells the drawer the stream is absent. sizeof does not
  // evaluate v[0], so no element is touched.
  auto stream = [](const auto& v) { return v.size() * sizeof(v[0]) >= 4 ? v.data() : nullptr; };
  out.colors = stream(g->colors);
  out.normals = stream(g->normals);
  out.tangents = stream(g->tangents);
  out.binormals = stream(g->binormals);
  out.positions = stream(g->positions);
  out.texCoords = stream(g->texCoords);
  out.shadowTexCoords = stream(g->shadowTexCoords);
  out.windWeights = stream(g->windWeights);
  out.windMatrixIndices = stream(g->windMatrixIndices);
}
}  // namespace

void CTreeRT::GetGeometry(STreeGeometry& geometry, int flags, int branchLod, int frondLod, int leafLod) {
  TreeGuard(*m_context, "CTreeRT::GetGeometry", [&] {
    SShared& s = *m_shared;
    // Before Compute the caller's structure is left exactly as it came in.
    if (!s.computed) return;
    const CTreeRTContext& ctx = *m_context;
    const float a = s.minAlpha;
    const float v = GetLodLevel();
    const bool billboards = ctx.fadeToBillboard && HasBillboardImages();
    const int leafLevels = GetLeafLodCount();
    // The alpha of branches and fronds: they fade out into the billboard.
    float solidAlpha = a;
    int solidOverride = 0;
    if (billboards) {
      // The billboard counts as one more level after the leaf levels: with 3 leaf levels there are
      // 4 steps, index 3 being the billboard, and the last boundary lies at v = 0.25.
      const SLodFade fade = ComputeLodFade(v, leafLevels + 1, s.transitionBand, s.transitionShift,
                                           s.transitionExponent, a);
      // At the last leaf level alpha1 is a until the band before the billboard begins, then rises
      // towards 255, and the branches and fronds take the same course.
      if (fade.level1 == leafLevels - 1) {
        solidAlpha = fade.alpha1;
      } else if (fade.level1 == leafLevels) {
        // Only the billboard is left, so branches and fronds are faded out and their level becomes
        // -1, even over a level the caller asked for.
        solidAlpha = 255.0f;
        solidOverride = -1;
      }
    }
    if (flags & kBranches) {
      int lod = branchLod >= 0 ? branchLod : GetDiscreteBranchLod();
      if (solidOverride) lod = -1;
      // Wind positions are worked out only for the level about to be returned, and only with
      // method 1.
      if (s.branches && s.wind->branchMethod == 1 && lod >= 0) s.branches->ComputeWindPositions(static_cast<uint16_t>(lod));
      TreeFillStrips(geometry.branches, s.branches.get(), lod, solidAlpha);
    }
    if (flags & kFronds) {
      int lod = frondLod >= 0 ? frondLod : GetDiscreteFrondLod();
      if (solidOverride) lod = -1;
      if (s.frondGeometry && s.wind->frondMethod == 1 && lod >= 0) {
        s.frondGeometry->ComputeWindPositions(static_cast<uint16_t>(lod));
      }
      TreeFillStrips(geometry.fronds, s.frondGeometry.get(), lod, solidAlpha);
    }
    const float* d = ctx.cameraDirection;
    if (flags & kLeaves) {
      geometry.leaves0 = SLeafGeometry();
      geometry.leaves1 = SLeafGeometry();
      // The angles are those of the reversed direction: a camera direction of (-1, 0, 0) gives
      // azimuth 0 and pitch 0.
      const float azimuth = std::atan2(d[2], -d[0]) / kTreeDegToRad;
      const float pitch = -std::asin(std::clamp(d[1], -1.0f, 1.0f)) / kTreeDegToRad;
      auto fill = [&](SLeafGeometry& part, int level, float alpha) {
        // Levels without leaf cards, the billboard's index and -1, are passed over here, leaving
        // the part in its reset state.
        if (level < 0 || level >= leafLevels) return;
        s.leafCards->GetLod(part, static_cast<uint16_t>(level), azimuth, pitch, s.leafSizeIncrease);
        part.alphaTest = alpha;
      };
      // A level given by the caller comes first. Otherwise kind 1 blends two levels, kind 3 stays
      // at level 0, and other kinds switch between levels without blending.
      if (leafLod >= 0) {
        fill(geometry.leaves0, leafLod, a);
      } else if (s.transitionKind == 1) {
        const SLodFade fade = ComputeLodFade(v, LeafLevelsForFade(), s.transitionBand, s.transitionShift,
                                             s.transitionExponent, a);
        fill(geometry.leaves0, fade.level1, fade.alpha1);
        fill(geometry.leaves1, fade.level2, fade.alpha2);
      } else if (s.transitionKind == 3) {
        fill(geometry.leaves0, 0, a);
      } else {
        fill(geometry.leaves0, GetDiscreteLeafLod(), a);
      }
    }
    if (flags & kBillboards) {
      geometry.billboard0 = STreeBillboard();
      geometry.billboard1 = STreeBillboard();
      geometry.horizontalBillboard = STreeBillboard();
      // Leaves the whole operation, which works because the billboards are its last section.
      if (!billboards) return;
      const SLodFade fade = ComputeLodFade(v, leafLevels + 1, s.transitionBand, s.transitionShift,
                                           s.transitionExponent, a);
      // Stays negative unless the billboard is the level shown or the one fading in, and then no
      // billboard is made visible.
      float alpha = -1.0f;
      if (fade.level1 == leafLevels) {
        alpha = fade.alpha1;
      } else if (fade.level2 == leafLevels) {
        alpha = fade.alpha2;
      }
      const auto& images = s.texCoords->billboardCoords;
      if (alpha >= 0.0f) {
        s.billboard.Compute(s.box.size, std::fabs(s.box.max[1]), ctx.GetCameraFacingCard());
        geometry.billboard0 = {true, images[0].data(), s.billboard.corners, alpha};
        // The last image of the table is the one seen from above; its alpha comes from the
        // camera's pitch, not from the distance.
        if (s.horizontalBillboard) {
          geometry.horizontalBillboard = {true, images.back().data(), s.horizontalCorners, ctx.horizontalBillboardAlpha};
        }
      }
      // The first image alone is enough unless the tree has views from all round, the caller
      // allows them and a billboard is visible.
      if (!s.billboards360 || (flags & kSimpleBillboard) || !geometry.billboard0.visible) return;
      const int n = static_cast<int>(images.size());
      // How far the billboard is faded by distance: 0 when it is shown in full, 1 when it is gone.
      const float t = (alpha - a) / (255.0f - a);
      // atan2 gives -180 to 180 degrees, and negative angles are moved up so the range is 0 to
      // 360.
      float angle = std::atan2(-d[2], d[0]) / kTreeDegToRad;
      if (angle < 0.0f) angle += 360.0f;
      const float c = 0.5f / static_cast<float>(n);
      // Squeezes the full turn into c to 1 - c: with 8 images c is 0.0625, so 0 degrees gives
      // 0.0625 and 180 gives 0.5. Half an image's share is also the width of the band, so between
      // the outermost halves two neighbouring images blend.
      const SLodFade turn = ComputeLodFade(c + angle * (1.0f - 2.0f * c) / 360.0f, n, c, s.transitionShift,
                                           s.transitionExponent, a);
      // Level -1 (no second image) would name one past the table: that entry
      // stays invisible and its coordinates are never read.
      auto image = [n](int level) { return level < 0 ? -1 : (level == 0 ? 0 : n - 1 - level); };
      // With 8 images, levels 0 and 7 both name image 0 and levels 1 to 6 name images 6 down to 1.
      // The last entry, used for the horizontal billboard, is therefore not picked.
      const int i1 = image(turn.level1), i2 = image(turn.level2);
      if (flags & kOne360Image) {
        // The lower alpha is the less faded image, so that one is kept; a tie goes to the second.
        const bool second = turn.level2 >= 0 && turn.alpha2 <= turn.alpha1;
        const int index = second ? i2 : i1;
        geometry.billboard0 = {index >= 0, index >= 0 ? images[static_cast<size_t>(index)].data() : nullptr,
                               s.billboard.corners, a + (255.0f - a) * t};
      } else {
        // Combines the fade by angle with the fade by distance: p1 = 100 and t = 0.5 give 177.5.
        // The result reaches 255 at t = 1, whatever the angle.
        const float p1 = turn.alpha1, p2 = turn.alpha2;
        geometry.billboard0 = {i1 >= 0, i1 >= 0 ? images[static_cast<size_t>(i1)].data() : nullptr, s.billboard.corners,
                               p1 + (255.0f - p1) * t};
        geometry.billboard1 = {i2 >= 0, i2 >= 0 ? images[static_cast<size_t>(i2)].data() : nullptr, s.billboard.corners,
                               p2 + (255.0f - p2) * t};
      }
    }
  });
}

// Writes six floats, the minimum corner first and then the maximum.
void CTreeRT::GetBoundingBox(float* box) const {
  if (!box) {
    m_context->SetLastErrorText("GetBoundingBox() expects a non-NULL parameter");
    return;
  }
  std::copy(m_shared->box.min, m_shared->box.min + 3, box);
  std::copy(m_shared->box.max, m_shared->box.max + 3, box + 3);
}

const float* CTreeRT::GetLeafBillboardTable(uint32_t& count) {
  const float* table = nullptr;
  TreeGuard(*m_context, "CTreeRT::GetLeafBillboardTable", [&] {
    // Set before the test, so a tree that is not computed yields a null table with a count of 0.
    count = 0;
    if (m_shared->computed) table = m_shared->leafCards->GetCardTable(count);
  });
  return table;
}
