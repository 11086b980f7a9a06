/*
 * Holds the grass of the whole map as one scene node with a child node per grass layer. The
 * constructor builds the layers from the world's density grids, stencil and height field, and
 * ApplyLayerSettings translates the world's layer settings into their parameters. Afterwards
 * UpdateCamera passes on the camera and UpdateTerrainMaps the terrain's textures. The layers share
 * m_shared, and their materials are given the address of m_maps, so this node must outlive them.
 */
#include "vis/view/VisGrass.h"

#include "vis/base/VisSupport.h"

#include <algorithm>

#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"
#include "gd/world/GdGrass.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"

namespace {

// Keeps the grass box strictly inside the world box on each side.
constexpr float kGrassBoxInset = 0.01f;

SPlnGrassDensityMap GrassDensityOf(const CGdByteGrid& grid) {
  return {grid.GetData(), grid.GetWidth(), grid.GetHeight()};
}

}  // namespace

SPlnGrassParameters CVisGrass::LayerParameters(const SGdGrassLayer& l, bool debugDistances) {
  SPlnGrassParameters p;
  p.bladeCount = l.LayerValue;
  p.bladeWidth = l.Width;
  p.bladeHeight = l.HeightScale;
  p.sizeSpread = l.HeightVariance;
  p.swayAmplitude = l.WindWobbelRadius;
  p.swayRate = l.WindWobbelSpeed;
  // The debug switch changes only the fade range; the other values come from the layer unchanged.
  p.fadeNear = debugDistances ? kDebugNear : kNear;
  p.fadeFar = debugDistances ? kDebugFar : kFar;
  p.lightFactor = l.WindLuminanceModulator;
  p.tintShare = l.ColorVariance;
  p.brightnessLow = l.LuminanceFactorMin;
  p.brightnessHigh = l.LuminanceFactorMax;
  p.color[0] = l.BladeColorRed;
  p.color[1] = l.BladeColorGreen;
  p.color[2] = l.BladeColorBlue;
  p.topAlpha = l.BladeColorWeightUpper;
  p.footAlpha = l.BladeColorWeightLower;
  return p;
}

bool CVisGrass::DebugDistances() {
  // Both the debug switch and a nonzero config value are needed. The switch is tested first, so
  // the config is not read while it is off.
  if (!VisDebugSwitchOn()) return false;
  return CConfig::HasInstance() && CConfig::Instance()->GetInt("VisMain", "debugmode", 0) != 0;
}

CVisGrass::CVisGrass(IDrwRenderScene* context, CGdWorld& world, CTrnMain& terrain)
    : CDrwNode(context, nullptr), m_grass(world.GetGrass()), m_terrain(terrain) {
  const CTrnHeightField& heights = world.GetHeightField();
  const CGdBitGrid& stencil = m_grass.GetStencil();
  // The mask refers to the stencil's words by pointer, and the same mask serves each layer.
  const SPlnGrassMask mask{stencil.GetWords().data(), stencil.GetWidth(), stencil.GetHeight()};
  for (uint32_t i = 0; i < kLayers; ++i) {
    m_layers[i] = new CPlnGrassNode(m_shared, m_grass.GetLayer(i).BladeTextureFilename, heights,
                                    GrassDensityOf(m_grass.GetDensityGrid(i)), mask, context,
                                    new CDrwNodeLinkDefault(this));
    // The callback captures this node and reads the terrain on each call, so a layer must not use
    // it after this node is gone.
    m_layers[i]->SetGroundColor(
        [this](float x, float z, float (&out)[3]) { m_terrain.GetGroundColor(x, z, out); });
  }
  const CGeoBox world3 = world.GetWorldBox();
  m_box = CGeoBox(world3.min.x + kGrassBoxInset, world3.min.y + kGrassBoxInset, world3.min.z + kGrassBoxInset,
                  world3.max.x - kGrassBoxInset, world3.max.y - kGrassBoxInset, world3.max.z - kGrassBoxInset);
  // Neither hidden by the fog of war at one point of the map nor culled by
  // its screen size.
  RemoveFlags(kDrwNodeSizeCulled | kDrwNodeFogHidden | kDrwNodeFogMayHide);
  // Needs the layers built above, as it dereferences each of them. It also sets the local
  // transform, so the world transform is updated after it.
  ApplyLayerSettings();
  UpdateWorldTransform();
  if (context) {
    context->AddIndexItem(this, 0, m_box);
    // Records the index entry, so that the destructor removes it only if it was made.
    m_inTree = 1;
  }
}

CVisGrass::~CVisGrass() {
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
  // The loop variable is a reference to the array's slot, so setting it to null clears the member
  // itself and not a copy.
  for (CPlnGrassNode*& layer : m_layers) {
    delete layer;
    layer = nullptr;
  }
}

void CVisGrass::ApplyLayerSettings() {
  const bool debug = DebugDistances();
  for (uint32_t i = 0; i < kLayers; ++i) {
    CPlnGrassNode& layer = *m_layers[i];
    const SPlnGrassParameters p = LayerParameters(m_grass.GetLayer(i), debug);
    // Compared before SetParameters overwrites the old value. Only a new blade count calls for new
    // templates and a rebuild; a change of colour, sway or size alone goes no further than
    // SetParameters.
    const bool kindChanged = p.bladeCount != layer.GetParameters().bladeCount;
    layer.SetParameters(p);
    if (kindChanged) {
      layer.RebuildTemplates();
      layer.RebuildAll();
    }
  }
  SetLocalTransform(CGeoTransform());
}

void CVisGrass::RefreshAll() {
  // Settings go first so that the rebuild uses them. Unlike ApplyLayerSettings alone, this
  // rebuilds layers whose blade count did not change.
  ApplyLayerSettings();
  for (CPlnGrassNode* layer : m_layers) layer->RebuildAll();
}

void CVisGrass::UpdateCamera(const CGeoTransform& camera) {
  for (CPlnGrassNode* layer : m_layers) {
    // The bounds are refreshed after the layer has followed the camera, so that they fit its
    // updated state.
    layer->Update(camera);
    layer->UpdateBoundingBox();
  }
}

void CVisGrass::UpdateTerrainMaps() {
  // The cast gives null both for a missing display and for one of another type. The materials are
  // then detached once, on the change from ready to not ready.
  const auto* adapter = dynamic_cast<const CTrnDisplayAdapter*>(m_terrain.GetDisplay());
  if (!adapter) {
    if (m_mapsReady)
      for (CPlnGrassNode* layer : m_layers) layer->GetMaterial().SetTerrain(nullptr);
    m_mapsReady = false;
    return;
  }
  const CTrnDisplay& display = adapter->Display();
  // The struct is refilled on each call, while the materials receive its address only when the
  // maps become ready. It is filled before that, so they are never handed an unfilled struct.
  m_maps.normalMap = display.GetNormalMap();
  m_maps.lightMap = display.GetLightMap();
  m_maps.sunShadow = display.GetSunShadowTexture();
  display.GetMapTransforms(m_maps.normalMapTransform, m_maps.lightMapTransform);
  // Rows u and v of the previous sun-shadow transform, then of the current.
  std::copy(display.sunShadowPrevious, display.sunShadowPrevious + 4, m_maps.sunShadowRows[0]);
  // Each transform is eight floats: 0 to 3 form row u and 4 to 7 row v. The previous one fills
  // rows 0 and 1, the current one rows 2 and 3.
  std::copy(display.sunShadowPrevious + 4, display.sunShadowPrevious + 8, m_maps.sunShadowRows[1]);
  std::copy(display.sunShadowCurrent, display.sunShadowCurrent + 4, m_maps.sunShadowRows[2]);
  std::copy(display.sunShadowCurrent + 4, display.sunShadowCurrent + 8, m_maps.sunShadowRows[3]);
  m_maps.sunShadowBlend = display.sunShadowBlend;
  if (!m_mapsReady)
    for (CPlnGrassNode* layer : m_layers) layer->GetMaterial().SetTerrain(&m_maps);
  m_mapsReady = true;
}

void CVisGrass::SetEnabled(bool on) {
  // Only this node's own flag changes; the layers keep their flags and their built grass.
  if (on) {
    AddFlags(kDrwNodeEnabled);
  } else {
    RemoveFlags(kDrwNodeEnabled);
  }
}

void CVisGrass::UpdateBoundingBox() {
  // The bounds come from the fixed map box, not from the layers, so they do not change with the
  // camera. The order is the three minima, then the three maxima.
  const float box[6] = {m_box.min.x, m_box.min.y, m_box.min.z, m_box.max.x, m_box.max.y, m_box.max.z};
  DrwSetBoxBounds(Bounds(), box, GetWorldTransform());
}
