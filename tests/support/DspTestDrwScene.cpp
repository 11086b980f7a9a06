/*
 * Replaces the surroundings of a render list with parts a test can set and inspect. The scene
 * answers from public fields and notes the index calls and fog probes it receives. A node adds its
 * prepared draws to the list, and the materials of those draws append to a log when rendered, so
 * the log shows the order the list chose. The frame keeps a recording display inside an open scene
 * for as long as it lives.
 */
#include "support/DspTestDrwScene.h"

#include <algorithm>

#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/drw/DrwRenderList.h"

CTestDrwScene::CTestDrwScene() {
  // Fills 1 to 12, all different and none zero, so a test can tell which value ended up where.
  for (int i = 0; i < 12; ++i) directional[i] = static_cast<float>(i + 1);
}

// Duplicates are not filtered: adding the same pair twice gives two entries, of which Find returns
// the first, while a move or a remove affects both.
void CTestDrwScene::AddIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) {
  indexCalls.push_back("add");
  index.push_back({node, selector, box});
}

void CTestDrwScene::RemoveIndexItem(CDrwNode* node, uint32_t selector) {
  // The call is noted even when no entry matches, so indexCalls shows what was asked, not what
  // changed.
  indexCalls.push_back("remove");
  std::erase_if(index, [&](const SIndexEntry& e) { return e.node == node && e.selector == selector; });
}

void CTestDrwScene::MoveIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) {
  indexCalls.push_back("move");
  for (SIndexEntry& e : index) {
    if (e.node == node && e.selector == selector) e.box = box;
  }
}

void CTestDrwScene::CollectInBox(const CGeoBox& box, uint32_t mask, std::vector<CDrwNode*>& out) const {
  for (const SIndexEntry& e : index) {
    // The selector is a bit number, so selector 3 is found with mask 8, and it must stay below 32.
    // Results are appended to `out`, and a node registered under two wanted selectors appears
    // twice.
    if ((mask & (1u << e.selector)) && e.box.Overlaps(box)) out.push_back(e.node);
  }
}

uint32_t CTestDrwScene::GetFogOfWarVisibility(const CGeoVector3& point) const {
  // The interface makes this query const, yet the probe has to be recorded, hence the cast.
  const_cast<CTestDrwScene*>(this)->fogProbes.push_back(point);
  return visibility ? visibility(point) : 255;
}

void CTestDrwScene::GetTerrainLightValues(float (&out)[2][4]) const {
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 4; ++j) out[i][j] = terrainValues[i][j];
  }
}

void CTestDrwScene::GetSkyLightColours(const CGeoVector3&, float (&tint)[3], float (&second)[3]) const {
  for (int i = 0; i < 3; ++i) {
    tint[i] = skyTint[i];
    second[i] = skySecond[i];
  }
}

const CTestDrwScene::SIndexEntry* CTestDrwScene::Find(const CDrwNode* node, uint32_t selector) const {
  for (const SIndexEntry& e : index) {
    if (e.node == node && e.selector == selector) return &e;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------

CTestDrwMaterial::CTestDrwMaterial(std::string n, std::vector<uint32_t> priorityList, std::vector<STestDrwDraw>* log,
                                   uint16_t type)
    : name(std::move(n)), m_log(log), m_type(type) {
  // At most four passes are kept: a list of five priorities gives passCount 4 and the fifth is
  // dropped.
  passCount = static_cast<uint32_t>(std::min<size_t>(priorityList.size(), 4));
  for (uint32_t i = 0; i < passCount; ++i) priorities[i] = priorityList[i];
}

uint32_t CTestDrwMaterial::Note(const SDspDrawParams* params, uint32_t pass) {
  // Opacity and skinned are copied as values, so they stay readable after the parameters are gone;
  // the stored pointer is then good for comparing only.
  if (m_log) m_log->push_back({name, pass, params, params ? params->opacity : 0.0f, params ? params->skinned : 0});
  // Nothing for the device: the list's order is what is checked.
  return 0;
}

uint32_t CTestDrwMaterial::Render(CDspView*, const SDspDrawParams* params, CDspMaterialDynamicData*,
                                  uint32_t passIndex) {
  return Note(params, passIndex);
}

uint32_t CTestDrwMaterial::RenderNormals(CDspView*, const SDspDrawParams* params, CDspMaterialDynamicData*) {
  return Note(params, 96);
}

// ---------------------------------------------------------------------------

CTestDrwDrawNode::CTestDrwDrawNode(IDrwRenderScene* context, CDrwNodeLink* link, const CGeoBox& box)
    : CDrwNode(context, link), localBox(box) {
  AddFlags(kDrwNodeDrawableFlags);
  // localBox is already set here, so the bounds are valid from the start. A test that changes
  // localBox later must call this again.
  UpdateBoundingBox();
}

void CTestDrwDrawNode::UpdateBoundingBox() {
  Bounds().Clear();
  const CGeoBox b = BoundingBoxTransform(localBox, GetWorldTransform());
  Bounds().SetBox(kDrwBoundsDrawn, b);
  Bounds().SetBox(kDrwBoundsReference, b);
}

void CTestDrwDrawNode::Render(CDrwRenderList& list, float farDepth) {
  for (const SDraw& d : draws) list.AddMesh(this, d.mesh, d.material, d.data, farDepth, d.palette);
}

// ---------------------------------------------------------------------------

CTestDrwFrame::CTestDrwFrame(uint32_t maxShader) : display(maxShader) {
  display.CreateDevice(800, 600);
  bool reset = false;
  display.Main().BeginFrame(reset);
  view = display.Main().CreateView("main", nullptr, 0);
  view->BeginScene(kDspPassColor);
  view->SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
}

CTestDrwFrame::~CTestDrwFrame() {
  // Closes in reverse order of the constructor, while the display member still exists.
  view->EndScene();
  display.Main().EndFrame();
}

void CTestDrwFrame::SetFeatures(uint32_t features) {
  // Starts from the current settings so that nothing but the feature bits changes.
  SDspSettings s = display.Main().GetEnabledSettings();
  s.features = features;
  display.Main().ApplySettings(s);
}
