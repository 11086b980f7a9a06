// The post-effect chains of the running game's frame: the world is drawn into
// the scene target and full-screen passes of the display main's effect files
// turn it into the picture on the back buffer, each result copied into the
// next screen target.

#include <cmath>
#include <memory>

#include "base/DbgAssert.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspPostEffect.h"
#include "vis/base/VisRoomScene.h"
#include "vis/camera/VisCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisPostEffects.h"
#include "vis/render/VisRenderPasses.h"

namespace {

constexpr uint32_t kPostTargetFormat = 1;  // 32-bit colour with alpha
constexpr float kDialogBlurStep = 1.0f / 1200.0f;
constexpr float kOutlineBlurStep = 1.0f / 1280.0f;
constexpr float kFocusMargin = 50.0f;
constexpr float kDofTimeStep = 0.03f;

using EPost = EDspPostEffect;

}  // namespace

namespace {

// A view the display main still holds (views go with it, or on their own).
bool VisPostViewAlive(CDspView* view) {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  if (!main || !view) return false;
  auto& views = main->GetViews();
  for (CDspView** v = views.First(); v; v = views.Next()) {
    if (*v == view) return true;
  }
  return false;
}

// A new target resets the view's set-up and viewport: the camera's stay.
void VisPostRetarget(CDspView& view, CDspTexture* target) {
  const CDspCameraSetup setup = view.GetSetup();
  uint32_t x = 0, y = 0, w = 0, h = 0;
  view.GetViewport(x, y, w, h);
  view.SetTarget(target, 0);
  view.SetViewport(x, y, w, h);
  view.SetCameraSetup(setup);
}

}  // namespace

// The scene target and the five post-effect targets at the back buffer's
// size, the back buffer's own view the passes draw through, and the quad.
struct CVisMain::SPostTargets {
  uint32_t width = 0, height = 0;
  std::unique_ptr<CDspTexture> scene;
  std::unique_ptr<CDspTexture> post[5];
  CDspView* screen = nullptr;
  CDspView* boundView = nullptr;  // the view the scene target is bound to
  SDspScreenVertex quad[4] = {};

  ~SPostTargets() {
    // A view that outlives the targets draws into the back buffer again; the
    // display main deletes its views when it goes first.
    if (VisPostViewAlive(boundView)) VisPostRetarget(*boundView, nullptr);
    if (VisPostViewAlive(screen)) screen->Release();
  }
  void Resize(uint32_t w, uint32_t h) {
    if (scene && w == width && h == height) return;
    width = w;
    height = h;
    scene = std::make_unique<CDspRendertargetTexture>(w, h, kPostTargetFormat, 0u);
    for (auto& target : post) target = std::make_unique<CDspRendertargetTexture>(w, h, kPostTargetFormat, 0u);
  }
  int32_t Handle(uint32_t index) const { return index == 0 ? scene->GetHandle() : post[index - 1]->GetHandle(); }
};

void CVisMain::SPostTargetsDeleter::operator()(SPostTargets* targets) const { delete targets; }

namespace {

// Every effect a chain runs, loaded: else no chain draws the frame.
bool PostEffectsLoaded(const CDspBaseMainDX9& main, std::initializer_list<EPost> effects) {
  for (EPost e : effects) {
    if (!main.GetPostEffect(e)) return false;
  }
  return true;
}

float DistanceTo(const float from[3], const float to[3]) {
  const float dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void CVisMain::SetScreenQuad() {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  if (!main || !m_post) return;
  uint32_t w = 0, h = 0;
  main->GetBackBufferSize(w, h);
  // Half a pixel off: texels land on pixel centres.
  const float x = static_cast<float>(w) - 0.5f, y = static_cast<float>(h) - 0.5f;
  constexpr uint32_t kColour = 0xAA808080u;
  m_post->quad[0] = {x, -0.5f, 0.0f, 1.0f, kColour, 1.0f, 0.0f};
  m_post->quad[1] = {x, y, 0.0f, 1.0f, kColour, 1.0f, 1.0f};
  m_post->quad[2] = {-0.5f, -0.5f, 0.0f, 1.0f, kColour, 0.0f, 0.0f};
  m_post->quad[3] = {-0.5f, y, 0.0f, 1.0f, kColour, 0.0f, 1.0f};
}

void CVisMain::PostPass(uint32_t which) {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  const auto kind = static_cast<EPost>(which);
  CDspPostEffect* effect = main ? main->GetPostEffect(kind) : nullptr;
  if (!effect || !m_post || !m_post->screen) return;
  SetScreenQuad();
  if (!effect->SetTechnique(main->GetPostEffectTechnique(kind)) && kind == EPost::BlackWhite)
    BaseAssertMsg(".\\VisMain_Render", 612, "", "Failed to get technique");
  if (!m_post->screen->BeginScene(kDspPassColor)) return;
  uint32_t passes = 0;
  if (effect->Begin(&passes)) {
    for (uint32_t p = 0; p < passes; ++p) {
      if (!effect->BeginPass(p)) continue;
      // The down-sample starts from transparent black.
      if (kind == EPost::DownFilter) {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        main->ClearColor(black, 0.0f);
      }
      main->DrawScreenQuad(m_post->quad);
      effect->EndPass();
    }
    effect->End();
  }
  m_post->screen->EndScene();
}

void CVisMain::BlurPasses(uint32_t source, uint32_t down, uint32_t up, float step) {
  CDspBaseMainDX9& main = *CDspBaseMainDX9::Get();
  // Each result goes from the back buffer into its target.
  const auto pass = [&](EPost effect, const char* texture, uint32_t from, float* pixelWidth, uint32_t to) {
    main.GetPostEffect(effect)->SetTexture(texture, m_post->Handle(from));
    if (pixelWidth) main.GetPostEffect(effect)->SetFloat("pixelWidth", *pixelWidth);
    PostPass(static_cast<uint32_t>(effect));
    main.CopyBackBuffer(m_post->post[to - 1].get());
  };
  pass(EPost::DownFilter, "g_texture", source, nullptr, down);
  pass(EPost::HorizontalBlur, "g_Horztexture", down, &step, 2);
  pass(EPost::VerticalBlur, "g_Verttexture", 2, &step, 3);
  pass(EPost::UpFilter, "g_UPtexture", 3, nullptr, up);
}

void CVisMain::BindSceneTarget(CDspView* view, bool toScene) {
  if (!view || !m_post) return;
  CDspView*& bound = m_post->boundView;
  if (toScene == (bound == view)) return;
  // Another camera's view lets go of the scene target first.
  if (bound && bound != view && VisPostViewAlive(bound)) VisPostRetarget(*bound, nullptr);
  if (toScene || bound == view) VisPostRetarget(*view, toScene ? m_post->scene.get() : nullptr);
  bound = toScene ? view : nullptr;
}

bool CVisMain::BeginPostChain(CVisCameraController* camera) {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  CDspView* view = camera ? camera->GetView() : nullptr;
  if (!main || !view) return false;
  uint32_t w = 0, h = 0;
  main->GetBackBufferSize(w, h);
  if (w == 0 || h == 0) return false;
  if (!m_post) m_post.reset(new SPostTargets());
  if (!m_post->screen) m_post->screen = main->CreateView("postEffects", nullptr, 0);
  if (!m_post->screen) return false;
  // A new size makes the targets anew: the view lets go of the old one.
  if (m_post->width != w || m_post->height != h) BindSceneTarget(m_post->boundView, false);
  m_post->Resize(w, h);
  const CGeoVector3 position = camera->GetTransform().translation;
  m_cameraPosition[0] = position.x;
  m_cameraPosition[1] = position.y;
  m_cameraPosition[2] = position.z;
  m_cutSceneFocal = camera->GetFocus().z;
  // Bound before the world is drawn, so that the first frame of a chain
  // reads this frame's world and not an empty target.
  BindSceneTarget(view, true);
  // Where the world leaves it uncovered the scene target is black, as the
  // back buffer the world is drawn into without a chain (alpha 0: no glow).
  if (view->BeginScene(kDspPassColor)) {
    const float black[3] = {0.0f, 0.0f, 0.0f};
    main->ClearColor(black, 0.0f);
    view->EndScene();
  }
  RenderScene(camera);
  if (m_chainGlow && view->BeginScene(kDspPassColor)) {
    main->RunPostProcedure("glowProcedure");
    view->EndScene();
  }
  return true;
}

void CVisMain::RenderFrame(CVisCameraController* camera, bool coveringDialog, bool shaderModel2) {
  CDspView* view = camera ? camera->GetView() : nullptr;
  if (!RenderChain(camera, coveringDialog, shaderModel2)) {
    // No chain: the world straight into the back buffer.
    if (view) BindSceneTarget(view, false);
    RenderScene(camera);
  }
  if (!view || !m_render || !m_render->HasDebugOverlay()) return;
  // After a chain the view still draws into the scene target: the overlay
  // goes onto the back buffer; the next chain binds the view again.
  BindSceneTarget(view, false);
  m_render->DrawDebugOverlay(camera);
}

bool CVisMain::RenderChain(CVisCameraController* camera, bool coveringDialog, bool shaderModel2) {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  const bool blur = main && PostEffectsLoaded(*main, {EPost::DownFilter, EPost::HorizontalBlur, EPost::VerticalBlur,
                                                      EPost::UpFilter});
  const SVisFrameFlags& flags = VisSettingsOf(GetScene()).frame;
  // The chains' effects are pixel-shader 2.0 programs: a device limited below
  // it (the options' shader "1.1", read when the display is made) runs none,
  // whatever the process-wide flag still says after a fresh start.
  if (shaderModel2 && main && main->GetShaderModel() == 2 && flags.postEffectsEnabled && blur) {
    if (coveringDialog) {
      if (PostEffectsLoaded(*main, {EPost::BlackWhite})) {
        RenderDialogBlur(camera);
        return true;
      }
    } else if (flags.outlineMode) {
      if (PostEffectsLoaded(*main, {EPost::EdgeDetect, EPost::EdgeDetectCombine})) {
        RenderOutline(camera);
        return true;
      }
    } else if (PostEffectsLoaded(*main, {EPost::DepthOfField, EPost::DepthOfFieldCombine})) {
      RenderDepthOfField(camera);
      return true;
    }
  }
  return false;
}

void CVisMain::RenderDepthOfField(CVisCameraController* camera) {
  if (!BeginPostChain(camera)) return;
  CDspBaseMainDX9& main = *CDspBaseMainDX9::Get();
  CDspPostEffect* combine = main.GetPostEffect(EPost::DepthOfFieldCombine);
  CDspPostEffect* dof = main.GetPostEffect(EPost::DepthOfField);
  combine->SetTexture("g_Original", m_post->Handle(0));
  dof->SetTexture("g_texture", m_post->Handle(0));
  const SVisSettings& settings = VisSettingsOf(GetScene());
  const SVisFrameFlags& flags = settings.frame;
  const SVisFocus& focus = settings.focus;
  if ((flags.dialogueCloseUp && focus.talkFocus) || flags.cutSceneActive) {
    // The vertical blur steps by the width too.
    BlurPasses(0, 1, 4, 1.0f / static_cast<float>(m_post->width));
    combine->SetTexture("g_DSblurred", m_post->Handle(4));
    if (flags.dialogueCloseUp) {
      // Neither focus (or both): the effect keeps the values it has.
      if (focus.onAvatar && !focus.onNpc) {
        combine->SetBool("flag", true);
        combine->SetFloat("Avatar_FocalDist", DistanceTo(m_cameraPosition, focus.avatarPoint) + kFocusMargin);
      } else if (focus.onNpc && !focus.onAvatar) {
        combine->SetBool("flag", false);
        combine->SetFloat("NPC_FocalDist", DistanceTo(m_cameraPosition, focus.npcPoint) + kFocusMargin);
      }
    } else {
      combine->SetBool("CS_flag", true);
      combine->SetFloat("CutScene_fd", m_cutSceneFocal);
    }
    PostPass(static_cast<uint32_t>(EPost::DepthOfFieldCombine));
    return;
  }
  combine->SetBool("CS_flag", false);
  if (m_resetDofTime) {
    m_dofTime = 0.0f;
    m_resetDofTime = 0;
  }
  dof->SetFloat("gTime", m_dofTime);
  m_dofTime += kDofTimeStep;
  PostPass(static_cast<uint32_t>(EPost::DepthOfField));
}

void CVisMain::RenderDialogBlur(CVisCameraController* camera) {
  if (!BeginPostChain(camera)) return;
  BlurPasses(0, 1, 4, kDialogBlurStep);
  CDspBaseMainDX9::Get()->GetPostEffect(EPost::BlackWhite)->SetTexture("g_DSblurred", m_post->Handle(4));
  PostPass(static_cast<uint32_t>(EPost::BlackWhite));
}

void CVisMain::RenderOutline(CVisCameraController* camera) {
  if (!BeginPostChain(camera)) return;
  CDspBaseMainDX9& main = *CDspBaseMainDX9::Get();
  CDspPostEffect* combine = main.GetPostEffect(EPost::EdgeDetectCombine);
  combine->SetTexture("g_Original", m_post->Handle(0));
  PostPass(static_cast<uint32_t>(EPost::EdgeDetect));
  main.CopyBackBuffer(m_post->post[0].get());
  BlurPasses(1, 4, 5, kOutlineBlurStep);
  combine->SetTexture("g_DSblurred", m_post->Handle(5));
  PostPass(static_cast<uint32_t>(EPost::EdgeDetectCombine));
}
