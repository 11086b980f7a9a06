#pragma once
// What the visual scene benchmarks share: the game's scene bounds, a view
// of the count-only display from the iso camera's farthest step looking at
// a point of the ground, and one frame of the scene (collection, node
// updates and the render list).

#include <cmath>

#include "BenchDisplay.h"
#include "base/BaseTimer.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "vis/base/VisTime.h"
#include "vis/scene/VisScene.h"

// The visual main's scene box.
inline SVisSceneSettings VisBenchSceneSettings() {
  SVisSceneSettings s;
  const float bounds[6] = {-100, -100, -100, 1124, 60000, 1124};
  for (int k = 0; k < 6; ++k) s.bounds[k] = bounds[k];
  return s;
}

// The iso camera 45 m up and 42 m short of `target` (on the ground).
inline CDspView* VisBenchIsoView(CBenchDisplayDriver& display, const CGeoVector3& target) {
  CDspView* view = display.Main().CreateView("bench", nullptr, 0);
  CGeoTransform camera;
  camera.LookAt(CGeoVector3(target.x, 45, target.z - 42), target, CGeoVector3(0, 1, 0));
  view->SetPerspectiveCamera(camera, 1.0f / std::tan(0.4f), -1.0f);
  return view;
}

// A new display and visual frame `step` seconds after the last (so every
// node does its per-frame work again), then the scene's colour list.
class CVisBenchFrames {
 public:
  explicit CVisBenchFrames(float step) : m_step(step) { CBaseTimer::Instance()->SetFixedStep(step); }
  ~CVisBenchFrames() { CBaseTimer::Instance()->ClearFixedStep(); }
  CVisBenchFrames(const CVisBenchFrames&) = delete;
  CVisBenchFrames& operator=(const CVisBenchFrames&) = delete;
  void Render(CBenchDisplayDriver& display, CVisScene& scene, CDrwRenderList& list, const SVisCullParams& cull) {
    m_now += m_step;
    CBaseTimer::Instance()->Update();
    CVisTime::Instance()->Update(m_now, 1000000, 0.0, 10.0f);
    bool reset = false;
    display.Main().BeginFrame(reset);
    scene.Render(list, 1, cull);
    display.Main().EndFrame();
  }

 private:
  float m_step;
  double m_now = 0.0;
};
