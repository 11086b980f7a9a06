#include "pln/TreeRT/TreeRT.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "pln/TreeRT/BranchNode.h"
#include "pln/TreeRT/TreeFile.h"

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

CTreeRT::SShared::SShared(CTreeRTContext& context)
    : wind(std::make_unique<CWindState>()),
      model(std::make_unique<CTreeModel>()),
      branches(std::make_unique<CStripGeometry>(context, *wind, false)),
      leafCards(std::make_unique<CLeafCardGeometry>(context, *wind)),
      lighting(std::make_unique<CLightingSettings>()),
      fronds(std::make_unique<CFrondEngine>(context)),
      frondGeometry(std::make_unique<CStripGeometry>(context, *wind, true)) {}

CTreeRT::SShared::~SShared() = default;

CTreeRT::CTreeRT(CTreeRTContext& context) : m_context(&context) {
  TreeGuard(context, "CTreeRT::CTreeRT( )", [&] {
    m_shared = std::make_shared<SShared>(context);
    m_shared->instances.reserve(4);
  });
  context.m_masters.push_back(this);
  ++context.m_liveCount;
}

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

CTreeRT::~CTreeRT() {
  CTreeRTContext& context = *m_context;
  if (m_instance) {
    auto& list = m_shared->instances;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  } else {
    auto& masters = context.m_masters;
    masters.erase(std::remove(masters.begin(), masters.end(), this), masters.end());
  }
  if (m_shared && m_shared.use_count() == 1) {
    if (m_shared->model->transientIntact) {
      m_shared->model->DeleteTransientData();
    } else {
      context.SetLastErrorText("DeleteTransientData() called with no intact transient data");
    }
  }
  m_shared.reset();
  if (--context.m_liveCount == 0) context.SplineCache().Clear();
}

void CTreeRT::StoreError(const char* what) { m_context->SetLastErrorText(what); }

bool CTreeRT::LoadTree(const uint8_t* data, size_t size) {
  return TreeGuard(*m_context, "CTreeRT::LoadTree", [&] {
    CTreeFileReader reader(data, size);
    reader.Read(*this);
    FinishLoad();
  });
}

void CTreeRT::FinishLoad() {
  SShared& s = *m_shared;
  SetBranchLightingMethod(s.lighting->branchMethod);
  SetLeafLightingMethod(s.lighting->leafMethod);
  SetFrondLightingMethod(s.lighting->frondMethod);
  s.windLevel = s.model->windLevel;
  s.firstFrondLevel = s.fronds->level;
  if (s.transitionKind == 2) {
    s.transitionKind = 1;
    s.transitionShift = 0.5f;
  }
  s.wind->SetWindMatrixRange(0, m_context->GetWindMatrixCount());
}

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
    m_shared->leafCards->hasWind = method != 2;
  });
}

void CTreeRT::SetNumLeafRockingGroups(int count) {
  SetBeforeCompute("CTreeRT::SetLeafRockingState", "SetNumLeafRockingGroups", [&] {
    m_shared->model->leafSettings.rockingGroups = count == 0 ? 1 : count;
  });
}

void CTreeRT::SetLodDistances(float nearDistance, float farDistance) {
  m_shared->model->lodNear = nearDistance;
  m_shared->model->lodFar = farDistance;
}

void CTreeRT::EnableLeafRocking(bool enable) { m_shared->wind->leafRocking = enable; }

void CTreeRT::DeleteBranchGeometry() {
  TreeGuard(*m_context, "CTreeRT::DeleteBranchGeometry", [&] {
    if (!m_instance && m_shared->computed && m_shared.use_count() == 1) m_shared->branches.reset();
  });
}

void CTreeRT::DeleteFrondGeometry() {
  TreeGuard(*m_context, "CTreeRT::DeleteFrondGeometry", [&] {
    if (!m_instance && m_shared->computed && m_shared.use_count() == 1) m_shared->frondGeometry.reset();
  });
}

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
  SLodFade out;
  const float nf = static_cast<float>(n);
  const int w = TreeTruncToInt(std::floor((1.0f - v) * nf + 0.5f));
  const float b = (1.0f - v) - static_cast<float>(w) / nf;
  if (w > 0 && w < n && std::fabs(b) <= c) {
    const float ee = 1.0f - (c - b) / (2.0f * c);
    const float f = std::min(1.0f - (ee - s) / (1.0f - s), 1.0f);
    const float nn = std::min(ee / (1.0f - s), 1.0f);
    out.level1 = w - 1;
    out.alpha1 = a + (255.0f - a) * std::pow(1.0f - f, e);
    out.level2 = w;
    out.alpha2 = a + (255.0f - a) * std::pow(1.0f - nn, e);
  } else {
    out.level1 = std::min(TreeTruncToInt((1.0f - v) * nf), n - 1);
    out.alpha1 = a;
    out.level2 = -1;
    out.alpha2 = 255.0f;
  }
  return out;
}

float CTreeRT::GetLodLevel() const { return m_instance ? m_instance->lodLevel : m_shared->model->lodLevel; }

void CTreeRT::SetLodLevel(float level) {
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

void CTreeRT::SetTreePosition(float x, float y, float z) {
  if (m_instance) {
    m_instance->position[0] = x;
    m_instance->position[1] = y;
    m_instance->position[2] = z;
  } else {
    m_shared->model->position = {x, y, z};
  }
}

const float* CTreeRT::GetTreePosition() const {
  return m_instance ? m_instance->position : &m_shared->model->position.x;
}

// ---------------------------------------------------------------------------
// Queries

int CTreeRT::GetCollisionObjectCount() const {
  return m_shared->collision ? static_cast<int>(m_shared->collision->size()) : 0;
}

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
