/*
 * Gathers scene nodes for one view and pass, turns their meshes into sorted draw items and submits
 * them by priority range. The order of calls is Begin, AddNode for each node, Finish, then the
 * render methods, which draw nothing unless the list is in its sorted state. Entries lead to
 * parameter records by index, and keys lead to items, so sorting moves only the small keys.
 * Several items can share one parameter record. An entry dropped along the way keeps its place
 * with a null node, because children refer to their parent entry by index.
 */
#include "dsp/drw/DrwRenderList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/DbgLogger.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspMesh.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwLightSource.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwRenderScene.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint32_t kFeatureLighting = 0x1;
constexpr uint32_t kFeatureEntryLights = 0x2;
constexpr uint32_t kFeatureFogOfWar = 0x10;

// Floats as unsigned words in the same order (negative ones below positive).
uint32_t OrderedBits(float f) {
  // Positive values get the sign bit set and negative ones are inverted: 1.0 (0x3F800000) becomes
  // 0xBF800000 and -1.0 (0xBF800000) becomes 0x407FFFFF, so -1.0 sorts first.
  const uint32_t u = std::bit_cast<uint32_t>(f);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

uint64_t SortValue(const SDrwRenderKey& k) {
  // Priority starts at bit 48, type at bit 32, and depth fills the low 32 bits, so depth decides
  // only between keys with equal priority and type.
  return (uint64_t((uint32_t(k.priority) << 16) | k.type) << 32) | OrderedBits(k.depth);
}

float HalfProjectedExtent(const CGeoVector3& extent, const CGeoVector3& direction) {
  // Absolute values make the result independent of the signs of the direction. An extent of (2, 4,
  // 6) along (0, 0, 1) gives 3.
  return 0.5f * (std::fabs(extent.x * direction.x) + std::fabs(extent.y * direction.y) +
                 std::fabs(extent.z * direction.z));
}

}  // namespace

CDrwRenderList::CDrwRenderList(CDspView* view)
    : m_view(view), m_reflectionDistance(kInfinity), m_nearestNear(kInfinity), m_farthestFar(-kInfinity) {}

CDrwRenderList::~CDrwRenderList() = default;

void CDrwRenderList::Begin(IDrwRenderScene* scene, uint32_t passMask) {
  m_items.Clear();
  m_keys.Clear();
  // Only the count is reset; the records stay allocated and NewDrawParams hands them out again.
  m_paramCount = 0;
  m_entries.Clear();
  m_passMask = passMask;
  m_reflectionDistance = kInfinity;
  std::memset(m_reflectionPlane, 0, sizeof m_reflectionPlane);
  // AddMesh only lowers the first of these and raises the second, so a list without meshes keeps
  // 10000 and 0.
  m_nearestNear = 10000.0f;
  m_farthestFar = 0.0f;
  m_nodesOffered = 0;
  m_bucketBits = 0;
  m_scene = scene;
  m_state = kBegun;
}

bool CDrwRenderList::AddNode(CDrwNode* node) {
  // Counted before the tests, so the statistics include nodes that are turned away.
  ++m_nodesOffered;
  if ((node->GetFlags() & kDrwNodeEnabled) && (node->GetPassMask() & m_passMask)) {
    SDrwRenderEntry& e = m_entries.Add(SDrwRenderEntry{});
    e.node = node;
    // Flags and pass mask are copied, and later steps mostly test the copy in the entry instead of
    // asking the node again.
    e.flags = node->GetFlags();
    e.passMask = node->GetPassMask();
    e.box = node->GetBounds().box[kDrwBoundsDrawn];
    // -1 marks an entry that was offered directly; children added by ExpandChildren carry the
    // index of an entry.
    e.parent = -1;
  }
  return true;
}

uint32_t CDrwRenderList::NewDrawParams() {
  if (m_paramCount < m_params.GetCount()) {
    // A reused record starts as a new one would.
    SDspDrawParams& p = m_params[m_paramCount].params;
    p.scene = nullptr;
    p.Reset();
  } else {
    m_params.Add(SDrwParamsSlot{});
  }
  // Callers receive an index and look the record up by it, so the index stays good while the array
  // grows.
  return m_paramCount++;
}

void CDrwRenderList::Finish(float fadeDistance) {
  // The order matters. Fog comes first because children inherit the visibility of their root and a
  // hidden root is not expanded. The lighting steps modify records that PrepareDrawParams has
  // filled, and Collect reads opacity and light count from them. FillBuckets needs keys in
  // ascending priority, so it follows Sort.
  ApplyFogOfWar();
  Expand();
  PrepareDrawParams(fadeDistance);
  ApplyTerrainLighting();
  ApplyLightSets();
  Collect();
  Sort();
  FillBuckets();
  m_state = kSorted;
}

void CDrwRenderList::ApplyFogOfWar() {
  const CDspBaseMain* main = GetDisplayDriver();
  const bool fog = main && (main->GetEnabledSettings().features & kFeatureFogOfWar) && m_scene &&
                   m_scene->HasFogOfWar();
  for (SDrwRenderEntry& e : m_entries) {
    e.visibility = 255;
    if (!fog || !e.node) continue;
    // The probe offset is given in the node's axes and is turned into world axes before it is
    // added to the box centre.
    const CGeoVector3 probe = e.box.GetCenter() + e.node->GetWorldTransform().TransformVector(e.node->GetProbeOffset());
    uint32_t v = std::min<uint32_t>(m_scene->GetFogOfWarVisibility(probe), 255);
    // With visibility 60, a node flagged kDrwNodeFogHidden is dropped, one with only
    // kDrwNodeFogMayHide stays at 60, and one with neither flag is raised to 80. At 20 the second
    // of these is dropped as well, while the third still ends at 80.
    if (v < 128 && (e.flags & kDrwNodeFogHidden)) e.node = nullptr;
    if (v < 80 && !(e.flags & kDrwNodeFogMayHide)) v = 80;
    if (v < 32) e.node = nullptr;
    e.visibility = v;
  }
}

void CDrwRenderList::Expand() {
  // The count is taken before the loop because ExpandChildren appends to the same array, and what
  // it appends has already been expanded recursively.
  const uint32_t roots = m_entries.GetCount();
  for (uint32_t i = 0; i < roots; ++i) {
    CDrwNode* node = m_entries[i].node;
    if (!node) continue;
    // A root that is not drawable loses its own entry but still passes its children on, which is
    // why the node pointer was read beforehand.
    if (!(node->GetFlags() & kDrwNodeDrawable)) m_entries[i].node = nullptr;
    if (!node->GetChildren().IsEmpty()) ExpandChildren(*node, static_cast<int32_t>(i));
  }
}

void CDrwRenderList::ExpandChildren(const CDrwNode& node, int32_t parent) {
  for (CDrwNode* child : node.GetChildren()) {
    const uint32_t flags = child->GetFlags();
    // A child that fails this test takes its whole subtree with it.
    if (!(flags & kDrwNodeEnabled) || !(child->GetPassMask() & m_passMask)) continue;
    // A child that is not drawable gets no entry, so its children attach to the nearest entry
    // above: a mesh below a plain group below root entry 0 gets parent 0.
    int32_t below = parent;
    if (flags & kDrwNodeDrawable) {
      // Read before the Add, so the value does not depend on the parent entry staying in place
      // while the array grows.
      const uint32_t visibility = m_entries[parent].visibility;
      SDrwRenderEntry& e = m_entries.Add(SDrwRenderEntry{});
      e.node = child;
      e.flags = flags;
      e.passMask = child->GetPassMask();
      e.box = child->GetBounds().box[kDrwBoundsDrawn];
      e.parent = parent;
      e.visibility = visibility;
      below = static_cast<int32_t>(m_entries.GetCount() - 1);
    }
    if (!child->GetChildren().IsEmpty()) ExpandChildren(*child, below);
  }
}

void CDrwRenderList::PrepareDrawParams(float fadeDistance) {
  // Without a view the depths are measured from the origin along +z.
  CGeoVector3 camera, direction(0.0f, 0.0f, 1.0f);
  if (m_view) {
    camera = m_view->GetSetup().camera.translation;
    direction = m_view->GetSetup().camera.rotation.Row(2);
  }
  const bool shadowOrDepth = IsShadowOrDepthPass();
  for (SDrwRenderEntry& e : m_entries) {
    if (!e.node) continue;
    CDrwNode& node = *e.node;
    // These passes need only the opacity, and each entry gets its own record even if it is flagged
    // as sharing.
    if (shadowOrDepth) {
      e.paramIndex = NewDrawParams();
      m_params[e.paramIndex].params.opacity = node.GetEffectiveOpacity();
      continue;
    }
    // A parent entry without a node has no record to share: such an entry
    // gets its own.
    if ((e.flags & kDrwNodeSharesParent) && e.parent != -1 && m_entries[e.parent].node) {
      // Parents come before their children in m_entries, so the parent's index has already been
      // assigned here.
      e.paramIndex = m_entries[e.parent].paramIndex;
      continue;
    }
    e.paramIndex = NewDrawParams();
    SDspDrawParams& p = m_params[e.paramIndex].params;
    const CGeoVector3 c = e.box.GetCenter();
    const float d = direction.Dot(c - camera);
    const float h = HalfProjectedExtent(e.box.GetSize(), direction);
    const float nearDepth = d - h;
    // This matrix element doubles as a marker for receiving the shadow map until SetShadowMap
    // reads it and puts the real matrix in place.
    p.shadowMatrix[0][0] = (e.flags & kDrwNodeShadowMap) ? 1.0f : 0.0f;
    e.centreFromCamera = c - camera;
    e.farDepth = d + h;
    if (e.flags & kDrwNodeOwnDrawParams) {
      // Such a node fills the record itself: the scene lights, opacity and fade below are skipped,
      // and IsLitHere keeps the later lighting steps away too.
      node.SetupDrawParams(p, m_lightQuery);
      continue;
    }
    if (m_scene) {
      if (const float* lights = m_scene->GetDirectionalLights()) {
        std::memcpy(p.directional, lights, sizeof p.directional);
      }
      p.scene = m_scene->GetSceneContext();
      // Point lights are left out for entries below half visibility, that is below 128.
      if (e.visibility >= 128 && m_pointLights) ApplyPointLights(p, e.box);
    }
    float opacity = node.GetEffectiveOpacity();
    if (e.flags & kDrwNodeDistanceFade) {
      // The entry is at full opacity until its centre reaches fadeDistance, and gone once its near
      // side does. With fadeDistance 100 and h 4, a centre at depth 102 has its near side at 98,
      // which gives 0.5.
      float t = (fadeDistance - nearDepth) / h;
      // Not below 1 counts as 1, then not above 0 as 0 (a NaN ends at 0).
      if (t >= 1.0f) t = 1.0f;
      if (!(t > 0.0f)) t = 0.0f;
      opacity *= t;
    }
    p.opacity = opacity;
    p.scales[2] = node.GetEffectiveFadeFactor();
  }
}

void CDrwRenderList::ApplyPointLights(SDspDrawParams& params, const CGeoBox& box) {
  const CDspBaseMain* main = GetDisplayDriver();
  const uint32_t quality = main ? main->GetSupportedSettings().qualityLevel : 0;
  if (quality == 0) return;
  // The buffer is shared with SetupDrawParams, which may have left nodes in it.
  m_lightQuery.clear();
  m_scene->CollectInBox(box, 1u << kDrwIndexLights, m_lightQuery);
  // The quality level is also the cap on lights looked at. With level 4 and eight lights found,
  // the first four are examined, and those of another kind use up a place without being applied.
  const size_t n = std::min<size_t>(m_lightQuery.size(), quality);
  for (size_t i = 0; i < n; ++i) {
    // Only light sources register under the light selector.
    const auto* light = static_cast<const CDrwLightSource*>(m_lightQuery[i]);
    if (light->GetKind() == kDrwLightPoint) light->ApplyToDrawParams(params);
  }
}

bool CDrwRenderList::IsLitHere(const SDrwRenderEntry& e) const {
  if (!e.node || (e.flags & kDrwNodeOwnDrawParams)) return false;
  // A shared record is lit once, with its owner's entry.
  return e.parent == -1 || !m_entries[e.parent].node || e.paramIndex != m_entries[e.parent].paramIndex;
}

void CDrwRenderList::ApplyTerrainLighting() {
  const CDspBaseMain* main = GetDisplayDriver();
  if (IsShadowOrDepthPass() || !m_scene || !m_scene->HasTerrain() || !main ||
      !(main->GetEnabledSettings().features & kFeatureLighting)) {
    return;
  }
  float values[2][4] = {};
  // These values are the same for the whole list, so they are fetched once and copied into each
  // lit record.
  m_scene->GetTerrainLightValues(values);
  for (const SDrwRenderEntry& e : m_entries) {
    if (!IsLitHere(e)) continue;
    SDspDrawParams& p = m_params[e.paramIndex].params;
    if (e.flags & kDrwNodeTerrainLit) {
      const float occlusion = m_scene->GetTerrainOcclusion(e.box);
      // The first three values are left as they are. The factors multiply: occlusion 0.5 followed
      // by a shadow factor of 0.5 on the last three leaves those at a quarter.
      for (int k = 3; k < 12; ++k) p.directional[k] *= occlusion;
    }
    if ((e.flags & kDrwNodeFogDarkened) && !m_terrainShadowOff) {
      m_scene->ApplyTerrainShadow(e.box, p.directional);
    }
    std::memcpy(p.extra, values, sizeof p.extra);
  }
}

void CDrwRenderList::ApplyLightSets() {
  const CDspBaseMain* main = GetDisplayDriver();
  if (IsShadowOrDepthPass() || !m_scene || !m_scene->HasSky() || !main ||
      !(main->GetEnabledSettings().features & kFeatureLighting)) {
    return;
  }
  const bool entryLights = (main->GetEnabledSettings().features & kFeatureEntryLights) != 0;
  const bool linear = main->GetColorSpace() == kDspColorSpaceLinear;
  const SDrwSkyLightSet set = m_scene->GetSkyLightSet();
  for (const SDrwRenderEntry& e : m_entries) {
    if (!IsLitHere(e)) continue;
    SDspDrawParams& p = m_params[e.paramIndex].params;
    p.flag = set.word;
    p.scales[0] = set.factor;
    p.scales[1] = set.factor2a * set.factor2b;
    if (entryLights) {
      if (e.flags & kDrwNodeEntryLights) {
        // The colours are passed in with their current values and then written back, so the scene
        // call can build on what the record already holds.
        float tint[3] = {p.tint[0], p.tint[1], p.tint[2]};
        float second[3] = {p.secondColor[0], p.secondColor[1], p.secondColor[2]};
        m_scene->GetSkyLightColours(e.centreFromCamera, tint, second);
        std::memcpy(p.tint, tint, sizeof tint);
        std::memcpy(p.secondColor, second, sizeof second);
      }
    } else if (e.flags & kDrwNodeFogDarkened) {
      float f = static_cast<float>(e.visibility) / 255.0f;
      // In linear colour space the factor is squared: visibility 128 gives about 0.502, then about
      // 0.252.
      if (linear) f *= f;
      for (int k = 0; k < 3; ++k) p.tint[k] *= f;
    }
  }
}

void CDrwRenderList::Collect() {
  CGeoVector3 camera, direction(0.0f, 0.0f, 1.0f);
  if (m_view) {
    camera = m_view->GetSetup().camera.translation;
    direction = m_view->GetSetup().camera.rotation.Row(2);
  }
  // Render may add nothing, but never entries: the count is fixed here.
  const uint32_t count = m_entries.GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    const SDrwRenderEntry& e = m_entries[i];
    if (!e.node) continue;
    CDrwNode& node = *e.node;
    const CGeoTransform& world = node.GetWorldTransform();
    // Render calls back into AddMesh, which takes the record index, the local camera and the
    // depths from m_current, so all of them have to be set before the call.
    m_current.paramIndex = e.paramIndex;
    // Camera and direction are brought into the node's axes because mesh boxes are stored in those
    // axes.
    m_current.camera = DrwToLocal(world, camera - world.translation);
    m_current.direction = DrwToLocal(world, direction);
    const float d = direction.Dot(world.translation - camera);
    // These depths use the bounding sphere's radius around the node's position, whereas the
    // farDepth handed to Render comes from the entry's box.
    const float r = node.GetBounds().sphere[kDrwBoundsDrawn].radius;
    m_current.farDepth = d + r;
    m_current.nearDepth = d - r;
    node.Render(*this, e.farDepth);
  }
}

uint32_t CDrwRenderList::TableIndex(uint32_t priority) {
  // Each table entry covers 256 priorities, so 0x1234 falls into entry 0x12.
  const uint32_t k = priority >> 8;
  if (k < kBucketTableSize) return k;
  // The table ends at 0x24FF: higher priorities share its last entry.
  if (!m_reportedPriority) {
    // The flag is not reset by Begin, so a list object reports this once, not once per frame.
    m_reportedPriority = true;
    if (CDbgLogger* log = CDbgLogger::Instance()) {
      log->LogFormatted(kLogWarn, "DrwRenderList", "priority 0x%X beyond the bucket table, drawn in its last bucket",
                        priority);
    }
  }
  return kBucketTableSize - 1;
}

void CDrwRenderList::AddMesh(CDrwNode* node, CDspMesh* mesh, CDspMaterial* material, CDspMaterialDynamicData* data,
                             float /*farDepth*/, const SDspBonePalette* palette) {
  if (!node || !mesh || !material) return;
  const CGeoVector3 extent(mesh->box[3] - mesh->box[0], mesh->box[4] - mesh->box[1], mesh->box[5] - mesh->box[2]);
  // The camera is relative to the node's origin, so the negated dot product is the depth of that
  // origin. For an unscaled node 10 units ahead with a mesh 4 units deep along the view, the
  // result is 2 + 10 = 12.
  const float depth = HalfProjectedExtent(extent, m_current.direction) - m_current.direction.Dot(m_current.camera);
  m_farthestFar = std::max(m_farthestFar, m_current.farDepth);
  m_nearestNear = std::min(m_nearestNear, m_current.nearDepth);
  const SDspDrawParams& params = m_params[m_current.paramIndex].params;
  // At most four passes are used, and each becomes an item and a key of its own.
  const uint32_t passes = std::min<uint32_t>(material->passCount, 4);
  for (uint32_t i = 0; i < passes; ++i) {
    SDrwRenderItem& item = m_items.Add(SDrwRenderItem{});
    item.paramIndex = m_current.paramIndex;
    item.node = node;
    item.palette = palette;
    item.pass = i;
    item.material = material;
    item.data = data;
    item.mesh = mesh;
    uint32_t priority = material->priorities[i] & 0xFFFF;
    SDrwRenderKey& key = m_keys.Add(SDrwRenderKey{});
    key.type = material->GetTypeId();
    // Keys sort in ascending order, so the negated depth brings the farthest first where the
    // material's own priority asks for it: depths 5 and 12 become -5 and -12, and -12 is drawn
    // first.
    key.depth = priority >= kPriorityBackToFront ? -depth : depth;
    key.item = m_items.GetCount() - 1;
    key.classMask = node->GetRenderClassMask();
    // A node that is not fully opaque leaves the opaque range. Only bits 8 and 9 of the old
    // priority survive, so low bits of 0x134 leave 0x100 on top of kPriorityBackToFront.
    if (priority < kPriorityOpaqueEnd && params.opacity < 1.0f) priority = (priority & 0x300) | kPriorityBackToFront;
    // One bit stands for four table entries: priority 0x1234 has entry 18 and sets bit 4.
    m_bucketBits |= 1u << (TableIndex(priority) >> 2);
    if ((priority & 0xFC00) < kPriorityOpaqueEnd || (priority & 0xFC00) == 0x1800) {
      // The low bits bring draws with the same skinning and light count next to each other. A
      // skinned mesh with three point lights adds 19.
      priority |= (palette ? 16u : 0u) + params.pointLightCount;
    }
    key.priority = static_cast<uint16_t>(priority);
  }
}

void CDrwRenderList::Sort() {
  // std::sort is not stable, so keys that are equal in priority, type and depth may come out in
  // any order.
  std::sort(m_keys.begin(), m_keys.end(),
            [](const SDrwRenderKey& a, const SDrwRenderKey& b) { return SortValue(a) < SortValue(b); });
}

void CDrwRenderList::FillBuckets() {
  m_buckets[0] = 0;
  uint32_t d = 0;
  const uint32_t count = m_keys.GetCount();
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t k = TableIndex(m_keys[j].priority);
    while (d < k) m_buckets[++d] = j;
  }
  while (d + 1 < kBucketTableSize) m_buckets[++d] = count;
}

uint32_t CDrwRenderList::GetBucketStart(uint32_t k) const {
  // An index past the table means the end of the keys, so a range ending at 0x2500 takes in the
  // last bucket completely.
  return k < kBucketTableSize ? m_buckets[k] : m_keys.GetCount();
}

void CDrwRenderList::DrawKey(const SDrwRenderKey& key, bool normalsPass) {
  const SDrwRenderItem& item = m_items[key.item];
  SDspDrawParams& params = m_params[item.paramIndex].params;
  // The record may be shared by items with different palettes, so both fields are set again before
  // each draw.
  params.palette = item.palette;
  params.skinned = item.palette ? 1 : 0;
  m_view->SetWorldTransform(item.node->GetWorldTransform());
  if (normalsPass) m_view->SetPass(kDspPassNormals);
  item.mesh->Render(m_view, &params, item.material, item.data, item.pass);
}

void CDrwRenderList::RenderAll() {
  // The view is checked here and in SubmitRange because DrawKey uses it without a test.
  if (m_state != kSorted || !m_view) return;
  for (const SDrwRenderKey& key : m_keys) DrawKey(key, false);
}

CDrwRenderList::SScreenBox CDrwRenderList::ScreenBoxOf(const CDrwNode& node) const {
  constexpr float kHuge = 3.0e38f;
  const SScreenBox whole{-kHuge, -kHuge, kHuge, kHuge, -kHuge, kHuge};
  const CDrwBounds& bounds = node.GetBounds();
  // Without valid bounds the node counts as covering the whole screen at every depth, so the
  // overlap test errs towards a match.
  if (!bounds.IsValid(kDrwBoundsDrawn)) return whole;
  const CGeoMatrix44& m = m_view->GetCamera().GetViewProjection();
  CGeoVector3 corners[8];
  bounds.box[kDrwBoundsDrawn].GetCorners(corners);
  // The box starts inside out, so the first corner replaces all six limits.
  SScreenBox r{kHuge, kHuge, -kHuge, -kHuge, kHuge, -kHuge};
  for (const CGeoVector3& p : corners) {
    float clip[4];
    for (int j = 0; j < 4; ++j) clip[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    // A corner at or behind the camera plane cannot be divided by w meaningfully, so the whole
    // screen is assumed. The negated test also catches NaN.
    if (!(clip[3] > 1e-6f)) return whole;
    const float x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
    r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y), std::min(r.z0, z),
         std::max(r.z1, z)};
  }
  return r;
}

void CDrwRenderList::SubmitRange(uint32_t classMask, uint32_t first, uint32_t end, bool nearOnly, float maxDepth,
                                 const std::vector<SScreenBox>* occluders) {
  if (m_state != kSorted || !m_view) return;
  // Ranges work in whole buckets and exclude the end: first 0x0000 with end 0x0400 draws buckets 0
  // to 3, and the low byte of either bound has no effect.
  const uint32_t from = GetBucketStart(first >> 8);
  const uint32_t to = GetBucketStart(end >> 8);
  const bool normals = !nearOnly && classMask == 0x80;
  const auto hidden = [&](const SDrwRenderKey& key) {
    const SScreenBox b = ScreenBoxOf(*m_items[key.item].node);
    for (const SScreenBox& o : *occluders) {
      // The rectangles have to touch and the occluder's smallest z has to lie below the node's
      // largest. Both are boxes around the real shapes, so this can also match where no pixel is
      // covered.
      if (o.x0 <= b.x1 && b.x0 <= o.x1 && o.y0 <= b.y1 && b.y0 <= o.y1 && o.z0 < b.z1) return true;
    }
    return false;
  };
  for (uint32_t j = from; j < to; ++j) {
    const SDrwRenderKey& key = m_keys[j];
    if (!(key.classMask & classMask)) continue;
    if (nearOnly && !(key.depth < maxDepth)) continue;
    // This works the opposite way to culling: when occluders are given, only the items found
    // behind one are drawn.
    if (occluders && !hidden(key)) continue;
    DrawKey(key, normals);
  }
}

void CDrwRenderList::RenderRangeNearBehind(uint32_t classMask, uint32_t first, uint32_t end, float maxDepth,
                                           uint32_t occluderMask, uint32_t occluderFirst, uint32_t occluderEnd) {
  if (m_state != kSorted || !m_view) return;
  m_occluders.clear();
  const uint32_t to = GetBucketStart(occluderEnd >> 8);
  const CDrwNode* last = nullptr;
  for (uint32_t j = GetBucketStart(occluderFirst >> 8); j < to; ++j) {
    const SDrwRenderKey& key = m_keys[j];
    const CDrwNode* node = m_items[key.item].node;
    // Keys of one node often follow each other, and the comparison with the last node spares
    // computing its box again. A node that turns up again later only adds a duplicate box, which
    // does not change the outcome.
    if (!(key.classMask & occluderMask) || node == last) continue;
    last = node;
    m_occluders.push_back(ScreenBoxOf(*node));
  }
  // With no occluders nothing can lie behind one, so nothing is drawn.
  if (m_occluders.empty()) return;
  SubmitRange(classMask, first, end, true, maxDepth == 0.0f ? m_farthestFar : maxDepth, &m_occluders);
}

void CDrwRenderList::RenderRange(uint32_t classMask, uint32_t first, uint32_t end) {
  // The depth limit is ignored when nearOnly is false, so the 0 has no effect here.
  SubmitRange(classMask, first, end, false, 0.0f);
}

void CDrwRenderList::RenderRangeNear(uint32_t classMask, uint32_t first, uint32_t end, float maxDepth) {
  // A maxDepth of 0 stands for the greatest far depth AddMesh has recorded.
  SubmitRange(classMask, first, end, true, maxDepth == 0.0f ? m_farthestFar : maxDepth);
}

void CDrwRenderList::SetShadowMap(CDspTexture* shadowMap, const float matrix[16]) {
  // Only the records handed out since Begin are visited; any beyond m_paramCount are left over
  // from a longer list. The markers tested here are written during Finish, so this has to come
  // after it.
  for (uint32_t i = 0; i < m_paramCount; ++i) {
    SDspDrawParams& p = m_params[i].params;
    if (p.shadowMatrix[0][0] != 0.0f) {
      p.shadowMap = shadowMap;
      std::memcpy(p.shadowMatrix, matrix, sizeof p.shadowMatrix);
    } else {
      p.shadowMap = nullptr;
    }
  }
}

CDrwRenderList::SStatistics CDrwRenderList::GetStatistics() const {
  return {m_nodesOffered, m_paramCount, m_items.GetCount(), m_keys.GetCount()};
}

void CDrwRenderList::OfferReflectionPlane(float distance, const float plane[4]) {
  // The nearest plane wins. An equal distance or a NaN changes nothing, and Begin resets the
  // distance to infinity so that the first finite offer is taken.
  if (!(distance < m_reflectionDistance)) return;
  m_reflectionDistance = distance;
  std::memcpy(m_reflectionPlane, plane, sizeof m_reflectionPlane);
}

void IDrwRenderScene::ApplyTerrainShadow(const CGeoBox& box, float (&directional)[12]) const {
  // The shadow is sampled once at the box centre and applied to the whole entry, on the last three
  // of the twelve values only.
  const float shadow = GetTerrainShadow(box.GetCenter());
  for (int k = 9; k < 12; ++k) directional[k] *= shadow;
}
