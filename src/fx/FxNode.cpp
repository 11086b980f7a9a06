/*
 * Holds the parameter tracks of an effect node and turns them into values for the node's Apply
 * methods. Tracks that must run each frame sit in an animated list sorted by id, which
 * UpdateTracks walks; single-key tracks sit in a constant list and are applied when they are filed
 * or changed. Tracks of one id in a list are multiplied into one value. AddTrack and RefileTrack
 * decide the list, and the free functions at the end turn transform values into a node's local
 * placement.
 */
#include "fx/FxNode.h"

#include <algorithm>
#include <cmath>

#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "dsp/drw/DrwNode.h"
#include "fx/FxContext.h"
#include "fx/FxNodeLink.h"
#include "fx/FxTrack.h"

namespace {

// Translate, Rotate, Scale and Color act on what the node kinds rebuild at
// every update, so they are applied at every update whatever their keys.
bool IsTransformOrColor(uint32_t id) { return id == 0 || id == 1 || id == 2 || id == 4; }

constexpr uint32_t kParticleTextureDivision = 52;

// IsVector decides the concrete type, and both casts depend on it being right.
std::unique_ptr<CFxTrack> Duplicate(const CFxTrack& track) {
  if (track.IsVector()) return std::make_unique<CFxTrackVector3>(static_cast<const CFxTrackVector3&>(track));
  return std::make_unique<CFxTrackFloat>(static_cast<const CFxTrackFloat&>(track));
}

uint32_t IdOf(const CFxTrack& track) { return static_cast<uint32_t>(track.GetParameterId()); }

CFxNode::TrackList::iterator Find(CFxNode::TrackList& list, const CFxTrack* track) {
  return std::find_if(list.begin(), list.end(), [track](const auto& p) { return p.get() == track; });
}

}  // namespace

CFxNode::CFxNode(SFxContext* context) : m_fxContext(context) {}

// The copy has its own tracks but points at the same context as the source until SetContext gives
// it another.
CFxNode::CFxNode(const CFxNode& other) : m_fxContext(other.m_fxContext) { CopyFrom(other); }

CFxNode& CFxNode::operator=(const CFxNode& other) {
  if (this != &other) {
    // CopyFrom appends, so the old tracks have to go first.
    DeleteTracks();
    m_fxContext = other.m_fxContext;
    CopyFrom(other);
  }
  return *this;
}

CFxNode::~CFxNode() = default;

// Copies both lists in order, which keeps the animated one sorted. Constant values are not applied
// here.
void CFxNode::CopyFrom(const CFxNode& other) {
  for (const auto& t : other.m_animatedTracks) m_animatedTracks.push_back(Duplicate(*t));
  for (const auto& t : other.m_constantTracks) m_constantTracks.push_back(Duplicate(*t));
  m_resourceName = other.m_resourceName;
  m_name = other.m_name;
}

void CFxNode::SetParameter(const SFxStaticParameter&) {}
void CFxNode::ApplyFloat(uint32_t, float) {}
void CFxNode::ApplyVector(uint32_t, const CGeoVector3&) {}
void CFxNode::DescribeParameters(SFxNodeDescription& description) { description.resourceName = m_resourceName; }
void CFxNode::GetParameter(SFxStaticParameter&) {}
void CFxNode::SetSlotMapper(CFxNodeMasterHelper*) {}
void CFxNode::SetOwnsSlotMapper(int32_t) {}
void CFxNode::SetContext(SFxContext* context) { m_fxContext = context; }

void CFxNode::DeleteTracks() {
  m_animatedTracks.clear();
  m_constantTracks.clear();
}

// UpdateTracks finds the tracks of one id as a run of neighbours, so the list has to be sorted
// again after each addition.
void CFxNode::AppendAnimated(std::unique_ptr<CFxTrack> track) {
  m_animatedTracks.push_back(std::move(track));
  // Stable, so that equal ids keep the order they were filed in.
  std::stable_sort(m_animatedTracks.begin(), m_animatedTracks.end(),
                   [](const auto& a, const auto& b) { return a->GetParameterId() < b->GetParameterId(); });
}

// Takes ownership of the pointer, which must not be null.
void CFxNode::AddTrack(CFxTrack* raw) {
  std::unique_ptr<CFxTrack> track(raw);
  const uint32_t id = IdOf(*track);
  const bool animatedHasId =
      std::any_of(m_animatedTracks.begin(), m_animatedTracks.end(), [id](const auto& t) { return IdOf(*t) == id; });
  // A single-key track joins the animated ones of its id, because a value applied once would be
  // overwritten by their product at the next update.
  if (IsTransformOrColor(id) || animatedHasId || track->GetKeyCount() >= 2) {
    AppendAnimated(std::move(track));
    return;
  }
  m_constantTracks.push_back(std::move(track));
  // UpdateTracks does not visit the constant list, so the new product has to be applied now.
  ApplyConstantTracks(id);
}

// Erasing deletes the track, so the caller's pointer is dead afterwards. A track this node does
// not hold is ignored.
void CFxNode::RemoveTrack(CFxTrack* track) {
  for (TrackList* list : {&m_animatedTracks, &m_constantTracks}) {
    auto it = Find(*list, track);
    if (it != list->end()) {
      list->erase(it);
      return;
    }
  }
}

// For use after a track's keys have changed. The move goes one way: a constant track that gains a
// second key becomes animated, but an animated one that drops to a single key stays where it is.
void CFxNode::RefileTrack(CFxTrack* track) {
  const uint32_t id = IdOf(*track);
  if (IsTransformOrColor(id)) return;
  const bool animated = Find(m_animatedTracks, track) != m_animatedTracks.end();
  auto constant = Find(m_constantTracks, track);
  if (!animated && constant == m_constantTracks.end()) return;
  const bool animatedHasId =
      std::any_of(m_animatedTracks.begin(), m_animatedTracks.end(), [id](const auto& t) { return IdOf(*t) == id; });
  if (animated) return;
  if (!animatedHasId && track->GetKeyCount() < 2) {
    ApplyConstantTracks(id);
    return;
  }
  // The pointer is moved out before the erase, which would otherwise delete the track.
  std::unique_ptr<CFxTrack> moved = std::move(*constant);
  m_constantTracks.erase(constant);
  AppendAnimated(std::move(moved));
}

// The returned pointers stay owned by the node, animated tracks first. With create set, an id
// without tracks gets one with a single key at time 0 holding the parameter's default.
std::vector<CFxTrack*> CFxNode::GetTracks(uint32_t id, bool create) {
  std::vector<CFxTrack*> found;
  for (const TrackList* list : {&m_animatedTracks, &m_constantTracks}) {
    for (const auto& t : *list) {
      if (IdOf(*t) == id) found.push_back(t.get());
    }
  }
  if (!found.empty() || !create) return found;
  const SFxParameter& row = CFxXmlStrings::Instance()->GetParameter(static_cast<int32_t>(id));
  CFxTrack* track = nullptr;
  if (row.valueType == VectorValue) {
    auto* v = new CFxTrackVector3(static_cast<int32_t>(id));
    v->SetKey(0.0f, CGeoVector3(row.defaultValue[0], row.defaultValue[1], row.defaultValue[2]));
    track = v;
  } else {
    auto* f = new CFxTrackFloat(static_cast<int32_t>(id));
    f->SetKey(0.0f, row.defaultValue[0]);
    track = f;
  }
  AddTrack(track);
  // AddTrack moved the owning pointer, not the track itself, so the raw pointer still holds.
  return {track};
}

// Needs at least one track, and all must share the id and value type of the first. Float tracks
// giving 2 and 0.5 are applied as 1; vectors multiply component by component.
void CFxNode::ApplyProduct(CFxTrack* const* tracks, size_t count, const SFxContext& context) {
  const uint32_t id = IdOf(*tracks[0]);
  if (tracks[0]->IsVector()) {
    CGeoVector3 product(1.0f, 1.0f, 1.0f);
    for (size_t i = 0; i < count; ++i) {
      const CGeoVector3 v = static_cast<CFxTrackVector3*>(tracks[i])->GetValue(context);
      product = {product.x * v.x, product.y * v.y, product.z * v.z};
    }
    ApplyVector(id, product);
  } else {
    float product = 1.0f;
    for (size_t i = 0; i < count; ++i) product *= static_cast<CFxTrackFloat*>(tracks[i])->GetValue(context);
    ApplyFloat(id, product);
  }
}

namespace {
// Nodes evaluated before their instance gives them a context read the
// beginning of time.
const SFxContext kNoContext{};
}  // namespace

void CFxNode::ApplyConstantTracks(uint32_t id) {
  std::vector<CFxTrack*> group;
  for (const auto& t : m_constantTracks) {
    if (IdOf(*t) == id) group.push_back(t.get());
  }
  if (!group.empty()) ApplyProduct(group.data(), group.size(), m_fxContext ? *m_fxContext : kNoContext);
  // Shape tiles are placed on the division just applied.
  if (id == kParticleTextureDivision) {
    // Runs even when no division track was found. The recursion ends after one level, since none
    // of these ids is the division itself.
    for (uint32_t shape : {24u, 41u, 42u}) ApplyConstantTracks(shape);
  }
}

void CFxNode::UpdateTracks(SFxContext* context) {
  const SFxContext& c = context ? *context : kNoContext;
  // Every frame for every node: the groups are gathered on the stack (a
  // longer run of one id than fits is applied from a list of its own).
  constexpr size_t kGroup = 8;
  CFxTrack* group[kGroup];
  // The count is taken once, so nothing called from ApplyProduct may add or remove animated tracks
  // during the walk.
  const size_t n = m_animatedTracks.size();
  size_t i = 0;
  while (i < n) {
    const uint32_t id = IdOf(*m_animatedTracks[i]);
    size_t end = i + 1;
    while (end < n && IdOf(*m_animatedTracks[end]) == id) ++end;
    // Ids 0, 0, 4 give a run of two and a run of one. Eight tracks of one id still fit the array;
    // nine go through the vector.
    if (end - i <= kGroup) {
      for (size_t k = i; k < end; ++k) group[k - i] = m_animatedTracks[k].get();
      ApplyProduct(group, end - i, c);
    } else {
      std::vector<CFxTrack*> many;
      for (size_t k = i; k < end; ++k) many.push_back(m_animatedTracks[k].get());
      ApplyProduct(many.data(), many.size(), c);
    }
    i = end;
  }
}

void CFxNode::ApplyDescription(const SFxNodeDescription& description) {
  for (const SFxStaticParameter& s : description.staticParameters) SetParameter(s);
  // One product per id, ascending as an update applies them; the division's
  // own re-application then places the shapes on it.
  std::vector<uint32_t> ids;
  for (const auto& t : m_constantTracks) ids.push_back(IdOf(*t));
  std::sort(ids.begin(), ids.end());
  // Constant tracks with ids 52, 24, 24 become 24, 52: shape 24 is applied once on its own and
  // again after the division.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (uint32_t id : ids) ApplyConstantTracks(id);
}

// Each entry is filled in place; the base GetParameter leaves it as it was.
void CFxNode::ReadStaticParameters(SFxNodeDescription& description) {
  for (SFxStaticParameter& s : description.staticParameters) GetParameter(s);
}

void CFxNode::DescribeParameter(std::vector<SFxParameter>& parameters, uint32_t id) {
  parameters.push_back(CFxXmlStrings::Instance()->GetParameter(static_cast<int32_t>(id)));
}

void CFxNode::DescribeStaticParameter(std::vector<SFxStaticParameter>& parameters, uint32_t position) {
  parameters.push_back(CFxXmlStrings::Instance()->GetStaticParameter(static_cast<int32_t>(position)));
}

namespace {

// Turns the three axis rows about `axis` by `angle` radians (X turns towards
// Z about Y); a non-unit axis is fine, a flattened one turns nothing.
void RotateAxes(CGeoTransform& t, const CGeoVector3& axis, float angle) {
  const float length = axis.LengthSquared();
  // Returning early on a zero length also avoids the division by zero below.
  if (angle == 0.0f || length == 0.0f) return;
  const float inverse = 1.0f / length;
  const float c = 1.0f - std::cos(angle), s = std::sin(angle);
  for (int r = 0; r < 3; ++r) {
    const CGeoVector3 v = t.rotation.Row(r);
    // Moves v towards its projection on the axis by 1 - cos, then sideways by sin. A quarter turn
    // of X about a unit Y has c = 1 and s = 1, giving X + (0 - X) - (Y x X) = Z.
    t.rotation.SetRow(r, v + (axis * (axis.Dot(v) * inverse) - v) * c - axis.Cross(v) * s);
  }
}

}  // namespace

// Adds one parameter to the transform built so far and returns false, changing nothing, for ids
// that are not transforms, such as colour. Tracks arrive in ascending id order, so translation
// comes before rotation and rotation before scale. The link scale affects translation alone.
bool FxApplyTransform(CGeoTransform& t, uint32_t id, const CGeoVector3& v, float linkScale) {
  switch (id) {
    case 0:
      t.TranslateLocal(v * linkScale);
      return true;
    case 1:  // y, then z, then x, each about the axis the turn before left
      RotateAxes(t, t.rotation.Row(1), v.y);
      RotateAxes(t, t.rotation.Row(2), v.z);
      RotateAxes(t, t.rotation.Row(0), v.x);
      return true;
    case 2:
      t.rotation.SetRow(0, t.rotation.Row(0) * v.x);
      t.rotation.SetRow(1, t.rotation.Row(1) * v.y);
      t.rotation.SetRow(2, t.rotation.Row(2) * v.z);
      return true;
    default:
      return false;
  }
}

void FxUpdateLocal(CFxNode& fx, CDrwNode& node, CGeoTransform& pending) {
  // The transform is rebuilt from its tracks at each update; without the reset, each frame's turns
  // and moves would pile onto the last. It must be complete before it is handed to the node below.
  pending.SetIdentity();
  fx.UpdateTracks(fx.GetFxContext());
  // Updates run parents first, so the ancestors are current.
  node.SetLocalTransformBelowCurrent(pending);
}

// A node with no parent link, or with a link of another type, counts as unscaled.
float FxLinkScale(const CDrwNode& node) {
  const auto* link = dynamic_cast<const CFxNodeLink*>(node.GetParentLink());
  return link ? link->GetScale() : 1.0f;
}
