/*
 * Drives a Direct3D 9 device on behalf of views, each with a target surface, a bottom-up viewport
 * rectangle and a camera. BeginScene activates a view, which binds its target, clears it the first
 * time and uploads the camera constants, then pushes it on the display main's stack. Draws follow,
 * using stream, index and declaration bindings cached in one record shared between views. EndScene
 * puts the back buffer and a full viewport back, pops the stack and activates the view beneath
 * again, so nested scenes must end in reverse order. Activation and EndScene both empty the
 * binding record, so bindings have to be made again after either.
 */
#include "dsp/dx9/DspViewDX9.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/DspFrameStats.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/dx9/DspBufferDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/dx9/DspShadersDX9.h"
#include "platform/display/IDspDirect3D9.h"

namespace {

constexpr uint32_t kRsFogEnable = 28;
constexpr uint32_t kRsStencilEnable = 52;
constexpr uint32_t kRsClipPlaneEnable = 152;
constexpr uint32_t kRsScissorTestEnable = 174;

// The bindings last made, shared by every view of the device.
struct SBindings {
  // A handle of -1 means the binding is unknown, not that the device has nothing bound; the next
  // real handle therefore reaches the device.
  int32_t streams[4] = {-1, -1, -1, -1};
  uint32_t offsets[4] = {0, 0, 0, 0};
  int32_t indices = -1;
  uint32_t startIndex = 0;
  int32_t declaration = -1;
};
SBindings g_bindings;

void BackBufferSize(uint32_t& width, uint32_t& height) {
  width = height = 0;
  if (CDspBaseMainDX9* main = CDspBaseMainDX9::Get()) main->GetBackBufferSize(width, height);
}

}  // namespace

// Device types start at 1, so core type 0 becomes 1. A type past the triangle strip gives 0, which
// is no Direct3D primitive type.
uint32_t DspPrimitiveToDevice(uint32_t type) { return type <= kDspTriangleStrip ? type + 1 : 0; }

// Also sets the start index back to 0, so SetIndices has to come after BeginScene and before an
// indexed draw.
void CDspViewDX9::ForgetBindings() { g_bindings = SBindings{}; }

CDspViewDX9::CDspViewDX9(const std::string& name, CDspTexture* target, uint32_t face, bool rect)
    : CDspView(0, 0), m_name(name) {
  uint32_t w = 0, h = 0;
  BackBufferSize(w, h);
  // This size only serves SetPerspectiveCamera below; Retarget then replaces the whole rectangle.
  m_viewport[2] = w;
  m_viewport[3] = h;
  SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
  Retarget(target, face, rect);
}

CDspViewDX9::~CDspViewDX9() = default;

IDspDevice9* CDspViewDX9::Device() const {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  return main ? main->GetDevice() : nullptr;
}

// A null texture selects the back buffer. The rectangle kinds also start with the whole target
// here, and their callers narrow it afterwards.
void CDspViewDX9::Retarget(CDspTexture* texture, uint32_t face, bool rect) {
  m_target = texture;
  m_face = face;
  if (texture) {
    m_kind = rect ? kTextureRect : kTexture;
    m_targetWidth = texture->GetInfo().width;
    m_targetHeight = texture->GetInfo().height;
  } else {
    m_kind = rect ? kBackBufferRect : kBackBuffer;
    BackBufferSize(m_targetWidth, m_targetHeight);
  }
  // The set-up as after a device reset, over the whole target.
  m_setup.Reset();
  m_viewport[0] = m_viewport[1] = 0;
  m_viewport[2] = m_targetWidth;
  m_viewport[3] = m_targetHeight;
  ReapplyProjection();
  g_bindings.startIndex = 0;
}

void CDspViewDX9::Release() {
  if (CDspBaseMainDX9* main = CDspBaseMainDX9::Get()) {
    main->GetViews().Remove(m_index);
    // The view leaves the stack wherever it stands in it, or a later EndScene would activate a
    // deleted view.
    auto& active = main->GetActiveViews();
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
  }
  delete this;
}

void CDspViewDX9::SetStreamSource(uint32_t stream, int32_t handle, uint32_t offset, uint32_t stride) {
  // Refused before the arrays are indexed, as they have four entries. It also keeps -1 from
  // matching an emptied record.
  if (handle == -1 || stream >= 4) return;
  if (g_bindings.streams[stream] == handle && g_bindings.offsets[stream] == offset) return;
  CDspBufferDX9* buffers = CDspBufferDX9::Get();
  if (buffers) buffers->SetStreamSource(Device(), handle, stream, offset, stride);
  g_bindings.streams[stream] = handle;
  g_bindings.offsets[stream] = offset;
}

void CDspViewDX9::ResetStreams() {
  // The offsets may stay: with the handle at -1 the comparison in SetStreamSource fails whatever
  // the offset.
  for (int32_t& s : g_bindings.streams) s = -1;
}

bool CDspViewDX9::SetVertexDeclaration(int32_t handle) {
  if (handle == g_bindings.declaration) return true;
  CDspShadersDX9* shaders = CDspShadersDX9::Get();
  if (!shaders || !shaders->SetVertexDeclaration(Device(), handle)) return false;
  // Recorded only on success, so a declaration that failed is tried again on the next call.
  g_bindings.declaration = handle;
  return true;
}

void CDspViewDX9::SetIndices(int32_t handle, uint32_t offset) {
  if (handle != g_bindings.indices) {
    if (CDspBufferDX9* buffers = CDspBufferDX9::Get()) buffers->SetIndices(Device(), handle);
    g_bindings.indices = handle;
  }
  // The offset is in bytes and an index takes two, so offset 600 starts at index 300. It changes
  // without a new device binding, which lets several meshes share one index buffer cheaply.
  g_bindings.startIndex = offset / 2;
}

uint32_t CDspViewDX9::SetWorldTransform(const CGeoTransform& t) {
  m_setup.world = t;
  const auto& r = t.rotation.m;
  // Each register holds one column of the rotation with that axis's translation in w, so a dot
  // product with (x, y, z, 1) gives one world coordinate.
  const float c[12] = {r[0][0], r[1][0], r[2][0], t.translation.x, r[0][1], r[1][1], r[2][1], t.translation.y,
                       r[0][2], r[1][2], r[2][2], t.translation.z};
  float sum = 0.0f;
  for (const auto& row : r) {
    for (float v : row) sum += v * v;
  }
  // The inverse of the uniform scale: 0.57735 is 1/sqrt(3). At scale 2 the squares sum to 12, the
  // root is 3.4641, the product 2, and the register gets 0.5.
  const float c8[4] = {1.0f / (std::sqrt(sum) * 0.57735f), 0.0f, 0.0f, 0.0f};
  if (CDspRenderState* state = CDspRenderStateDX9::Get()) {
    state->SetVertexConstants(0, c, 3);
    state->SetVertexConstants(8, c8, 1);
  }
  return 8;
}

void CDspViewDX9::ApplyViewport() {
  IDspDevice9* device = Device();
  if (!device) return;
  // The part of the rectangle on the target; view y counts up from the bottom.
  const uint64_t x0 = std::min<uint64_t>(m_viewport[0], m_targetWidth);
  // Added in 64 bits, so a large x plus width cannot wrap round before it is cut to the target.
  const uint64_t x1 = std::min<uint64_t>(uint64_t{m_viewport[0]} + m_viewport[2], m_targetWidth);
  const uint64_t y0 = std::min<uint64_t>(m_viewport[1], m_targetHeight);
  const uint64_t y1 = std::min<uint64_t>(uint64_t{m_viewport[1]} + m_viewport[3], m_targetHeight);
  SDspViewport9 v;
  v.x = static_cast<uint32_t>(x0);
  // The device counts from the top: on a target 720 high, a view at y 0 with height 180 starts at
  // device row 540.
  v.y = static_cast<uint32_t>(m_targetHeight - y1);
  v.width = static_cast<uint32_t>(x1 - x0);
  v.height = static_cast<uint32_t>(y1 - y0);
  if (m_behindScene) v.minZ = 1.0f;
  device->SetViewport(&v);
}

void CDspViewDX9::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
  // An inactive view only stores the rectangle. A kBackBuffer view has it replaced by the whole
  // back buffer on its next activation.
  if (IsActive()) ApplyViewport();
}

void CDspViewDX9::SetScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  IDspDevice9* device = Device();
  if (!device) return;
  const auto th = static_cast<int32_t>(m_targetHeight);
  // Flipped like the viewport, but not cut to the target: with height 720, y 100 and height 200
  // give top 420 and bottom 620.
  const SDspRect9 r{static_cast<int32_t>(x), th - static_cast<int32_t>(y + height), static_cast<int32_t>(x + width),
                    th - static_cast<int32_t>(y)};
  device->SetScissorRect(&r);
}

void CDspViewDX9::EnableScissorTest(bool on) {
  if (IDspDevice9* device = Device()) device->SetRenderState(kRsScissorTestEnable, on ? 1 : 0);
}

// The caller releases the surface it gets. Null comes back when there is no device, no texture
// manager or no target texture, or when the back buffer cannot be fetched.
IDspSurface9* CDspViewDX9::GetTargetSurface() const {
  if (m_kind == kTexture || m_kind == kTextureRect) {
    CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
    return textures && m_target ? textures->GetSurface(m_target->GetHandle(), 0, m_face) : nullptr;
  }
  IDspDevice9* device = Device();
  IDspSurface9* surface = nullptr;
  if (device && DspFailed(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) surface = nullptr;
  return surface;
}

bool CDspViewDX9::Activate(uint32_t pass) {
  if (CDspRenderState* state = CDspRenderStateDX9::Get()) {
    // A target is never bound as a texture while drawn into.
    for (uint32_t stage = 0; stage < kDspStageCount; ++stage) state->SetTexture(stage, -1);
    state->SetDepthBias(0.0f, 0.0f);
    state->SetFill(0xB01);
  }
  ForgetBindings();
  IDspDevice9* device = Device();
  IDspSurface9* surface = GetTargetSurface();
  if (!device || !surface) {
    DspSafeRelease(surface);
    // Without a surface the old pass stays, so a view that was already active still counts as
    // active.
    return IsActive();
  }
  if (m_kind == kBackBuffer || m_kind == kBackBufferRect) {
    SDspSurfaceDesc9 desc;
    // The size is read from the surface itself, as the back buffer may have changed since the last
    // scene. A back-buffer rectangle takes the new target size but keeps its own viewport.
    surface->GetDesc(&desc);
    m_targetWidth = desc.width;
    m_targetHeight = desc.height;
    if (m_kind == kBackBuffer) {
      m_viewport[0] = m_viewport[1] = 0;
      m_viewport[2] = m_targetWidth;
      m_viewport[3] = m_targetHeight;
    }
  }
  // Direct3D 9 sets the viewport to the full target here, so ApplyViewport has to come later.
  device->SetRenderTarget(0, surface);
  if (!m_cleared) {
    // The whole target is cleared once; a view on a rectangle keeps drawing
    // into its rectangle (a cell of a shared target, say).
    const uint32_t kept[4] = {m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]};
    // Clear reaches only the current viewport, so it is widened first. Only colour is cleared, not
    // depth.
    m_viewport[0] = m_viewport[1] = 0;
    m_viewport[2] = m_targetWidth;
    m_viewport[3] = m_targetHeight;
    ApplyViewport();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_cleared = true;
    if (m_kind == kTextureRect || m_kind == kBackBufferRect) std::copy(kept, kept + 4, m_viewport);
  }
  ApplyViewport();
  surface->Release();
  if (CDspRenderState* state = CDspRenderStateDX9::Get()) {
    const float k = alphaScale;
    // Register 0 takes the scaled weights with the offset in w, register 1 minus half of them:
    // weight 0.5 at scale 1 gives 0.5 and -0.25. With alphaOutput off the defaults are still
    // uploaded, so the previous view's values do not linger.
    float pair[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    if (alphaOutput) {
      for (int i = 0; i < 3; ++i) {
        pair[i] = alphaWeights[i] * k;
        pair[4 + i] = -alphaWeights[i] * k / 2.0f;
      }
      pair[3] = alphaOffset;
    }
    state->SetPixelConstants(0, pair, 2);
  }
  device->SetRenderState(kRsFogEnable, 0);
  device->SetRenderState(kRsStencilEnable, 0);
  m_pass = pass;
  UploadCamera();
  return pass != 0;
}

// Call EndScene only after this returned true: EndScene pops the top of the stack without checking
// whose entry it is.
bool CDspViewDX9::BeginScene(uint32_t pass) {
  if (!Activate(pass) || pass == 0) return false;
  if (CDspBaseMainDX9* main = CDspBaseMainDX9::Get()) main->GetActiveViews().push_back(this);
  return true;
}

void CDspViewDX9::EndScene() {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  IDspDevice9* device = Device();
  if (IsActive() && device && main) {
    uint32_t w = 0, h = 0;
    main->GetBackBufferSize(w, h);
    if (m_kind == kTexture || m_kind == kTextureRect) {
      IDspSurface9* backBuffer = nullptr;
      if (DspSucceeded(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        // Takes the texture off the device as a target, so that it can be sampled afterwards.
        device->SetRenderTarget(0, backBuffer);
        backBuffer->Release();
      }
    } else {
      w = m_targetWidth;
      h = m_targetHeight;
    }
    const SDspViewport9 whole{0, 0, w, h, 0.0f, 1.0f};
    device->SetViewport(&whole);
    device->SetRenderState(kRsClipPlaneEnable, 0);
  }
  m_pass = 0;
  ForgetBindings();
  if (!main) return;
  auto& active = main->GetActiveViews();
  if (!active.empty()) active.pop_back();
  // Brings back the outer view's target, viewport and camera under its old pass. It was cleared
  // before, so its picture survives the nested scene.
  if (!active.empty()) static_cast<CDspViewDX9*>(active.back())->Activate(active.back()->GetPass());
}

void CDspViewDX9::DrawIndexed(uint32_t vertexCount, uint32_t primitiveCount, int32_t baseVertex, uint32_t type) {
  IDspDevice9* device = Device();
  if (!device) return;
  if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) state->Commit();
  if (SDspFrameStats* stats = SDspFrameStats::Get()) {
    stats->CountIndexedDraw(primitiveCount, vertexCount);
    stats->CountPassDraw(GetPass());
  }
  // The 0 and vertexCount give the range of vertices used, counted from baseVertex, so the indices
  // must lie below vertexCount.
  device->DrawIndexedPrimitive(static_cast<EDspD3DPrimitiveType>(DspPrimitiveToDevice(type)), baseVertex, 0,
                               vertexCount, g_bindings.startIndex, primitiveCount);
}

void CDspViewDX9::Draw(uint32_t primitiveCount, uint32_t startVertex, uint32_t type) {
  IDspDevice9* device = Device();
  if (!device) return;
  if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) state->Commit();
  if (SDspFrameStats* stats = SDspFrameStats::Get()) {
    stats->CountDraw(primitiveCount);
    stats->CountPassDraw(GetPass());
  }
  device->DrawPrimitive(static_cast<EDspD3DPrimitiveType>(DspPrimitiveToDevice(type)), startVertex, primitiveCount);
}

void CDspViewDX9::SetTarget(CDspTexture* texture, uint32_t face) { Retarget(texture, face, false); }

void CDspViewDX9::SetTargetRect(uint32_t x, uint32_t yFromTop, uint32_t width, uint32_t height, CDspTexture* texture,
                                uint32_t face) {
  Retarget(texture, face, true);
  m_viewport[0] = x;
  // Needs the height Retarget has just set. On a target 1024 high, a 256-high rectangle at the top
  // gets y 768. The arithmetic is unsigned, so yFromTop plus height must not exceed the target's
  // height.
  m_viewport[1] = m_targetHeight - yFromTop - height;
  m_viewport[2] = width;
  m_viewport[3] = height;
}

void CDspViewDX9::SetTargetRectBottomUp(uint32_t x, uint32_t y, uint32_t width, uint32_t height, CDspTexture* texture,
                                        uint32_t face) {
  Retarget(texture, face, true);
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
}

void CDspViewDX9::UploadCamera() {
  CDspRenderState* state = CDspRenderStateDX9::Get();
  if (!state) return;
  const auto& m = m_setup.viewProjection.m;
  float c[16];
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) c[r * 4 + k] = m[k][r];  // register 3 + r: column r
  }
  const float w = static_cast<float>(m_viewport[2]), h = static_cast<float>(m_viewport[3]);
  if (w != 0.0f && h != 0.0f) {
    // Direct3D 9 samples pixel centres half a pixel off.
    for (int k = 0; k < 4; ++k) {
      // Clip space spans 2 across the width, so 1/w is half a pixel: 1/1280 for a viewport 1280
      // wide. Scaling by the fourth register keeps the shift the same after the perspective
      // divide. Clip y points up, hence the opposite sign.
      c[k] -= c[12 + k] / w;
      c[4 + k] += c[12 + k] / h;
    }
  }
  state->SetVertexConstants(3, c, 4);
  const CGeoVector3& eye = m_setup.camera.translation;
  const float c7[4] = {eye.x, eye.y, eye.z, 1.0f};
  state->SetVertexConstants(7, c7, 1);
  const auto& v = m_setup.view;
  // The third column of the view transform: its dot product with a world position gives the depth
  // along the view's z axis.
  const float c9[4] = {v.rotation.m[0][2], v.rotation.m[1][2], v.rotation.m[2][2], v.translation.z};
  state->SetVertexConstants(9, c9, 1);
  IDspDevice9* device = Device();
  if (!device) return;
  if (clipPlaneEnabled) {
    const auto& inv = m_setup.inverseViewProjection.m;
    float q[4];
    for (int i = 0; i < 4; ++i) {
      // With vertex shaders Direct3D 9 tests clip planes in clip space, so the plane is carried
      // there by the inverse view-projection.
      q[i] = inv[i][0] * clipPlane[0] + inv[i][1] * clipPlane[1] + inv[i][2] * clipPlane[2] + inv[i][3] * clipPlane[3];
    }
    device->SetClipPlane(0, q);
    device->SetRenderState(kRsClipPlaneEnable, 1);
  } else {
    device->SetRenderState(kRsClipPlaneEnable, 0);
  }
}

void CDspViewDX9::OnDeviceReset() {
  // Other kinds keep their rectangle; texture targets do not follow the back buffer's size.
  if (m_kind == kBackBuffer) {
    BackBufferSize(m_targetWidth, m_targetHeight);
    m_viewport[0] = m_viewport[1] = 0;
    m_viewport[2] = m_targetWidth;
    m_viewport[3] = m_targetHeight;
  }
  // Must come before the upload, which reads the combined matrix from the set-up.
  ReapplyProjection();
  UploadCamera();
}
