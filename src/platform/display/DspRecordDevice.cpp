/*
 * Plays the part of a Direct3D 9 device in memory: it checks calls, counts them and logs them with
 * their results, but rasterises nothing. Setters write into one state block, m_state, and an
 * accepted draw stores a copy of that whole block. State and log name resources by id, which the
 * device resolves through its resource map. A shared injections object steers device loss, failing
 * creations, frame pacing and a count-only mode that keeps no lists. Draws need an open scene,
 * while Present and Reset need a closed one.
 */
#include "platform/display/DspRecordDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordResources.h"

using namespace dsp_record;

namespace {

// Null becomes 0, the value that both the log and the bindings use for "nothing bound".
uint32_t IdOf(IDspResource9* r) { return r ? r->GetId() : 0; }

}  // namespace

// Reads the state copied at the draw, not what the device has bound now. A stage with nothing
// bound has no entry and gives 0.
uint32_t SDspRecordDraw::GetTexture(uint32_t stage) const {
  const auto it = state.textures.find(stage);
  return it != state.textures.end() ? it->second : 0;
}

// 0 can mean either that the state was set to 0 or that it was never set; only GetRenderState
// tells these two apart.
uint32_t SDspRecordDraw::GetSamplerState(uint32_t stage, uint32_t type) const {
  const auto s = state.samplerStates.find(stage);
  if (s == state.samplerStates.end()) return 0;
  const auto it = s->second.find(type);
  return it != s->second.end() ? it->second : 0;
}

// An empty result means that the state had not been set since the device was created or last
// reset, which differs from a state set to 0.
std::optional<uint32_t> SDspRecordDraw::GetRenderState(uint32_t rs) const {
  const auto it = state.renderStates.find(rs);
  if (it == state.renderStates.end()) return std::nullopt;
  return it->second;
}

// Empty when no store reached this register. Constants set while countOnly is on are missing as
// well, because SetConstants skips the store then.
std::optional<std::array<float, 4>> SDspRecordDraw::GetVertexConstant(uint32_t reg) const {
  const auto it = state.vertexConstants.floats.find(reg);
  if (it == state.vertexConstants.floats.end()) return std::nullopt;
  return it->second;
}

// The pixel bank is separate from the vertex bank, so the same register number can hold different
// values in the two.
std::optional<std::array<float, 4>> SDspRecordDraw::GetPixelConstant(uint32_t reg) const {
  const auto it = state.pixelConstants.floats.find(reg);
  if (it == state.pixelConstants.floats.end()) return std::nullopt;
  return it->second;
}

// ---------------------------------------------------------------------------
// The device

CDspRecordDevice::CDspRecordDevice(CDspRecordDirect3D9* owner, std::shared_ptr<SDspRecordInjections> injections,
                                   const SDspPresentParameters9& parameters, uint32_t /*adapter*/)
    : m_owner(owner), m_injections(std::move(injections)), m_parameters(parameters) {
  // The device keeps its owner alive for as long as it exists; the destructor gives this reference
  // back.
  m_owner->AddRef();
  // Starts with a linear ramp. Multiplying by 257 spreads 8 bits over 16 exactly: 128 becomes
  // 32896 and 255 becomes 65535.
  for (uint32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<uint16_t>(i * 257);
    m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = v;
  }
  // The back buffer must exist before ResetState, which binds it as the render target.
  MakeBackBuffer();
  ResetState();
}

// The device owns the back buffer and deletes it directly. The owner is told before its reference
// is released, because that release may be the last one and end the owner's life.
CDspRecordDevice::~CDspRecordDevice() {
  delete static_cast<CRecSurface*>(m_backBuffer);
  m_owner->OnDeviceDestroyed(this);
  m_owner->Release();
}

// Builds the surface once and later resizes the same object, so a pointer handed out by
// GetBackBuffer still points to the device's back buffer after a Reset. The size comes from
// m_parameters, which must be up to date.
void CDspRecordDevice::MakeBackBuffer() {
  if (!m_backBuffer) {
    m_backBuffer = new CRecSurface(this, m_parameters.backBufferFormat, m_parameters.backBufferWidth,
                                   m_parameters.backBufferHeight, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false, true);
  } else {
    static_cast<CRecSurface*>(m_backBuffer)
        ->Resize(m_parameters.backBufferFormat, m_parameters.backBufferWidth, m_parameters.backBufferHeight);
  }
}

// Drops the bindings, states and constants, then binds the back buffer with a viewport over all of
// it. Log, counters, gamma ramp and cursor flag survive.
void CDspRecordDevice::ResetState() {
  m_state = SDspRecordState{};
  m_state.renderTargetId = m_backBuffer->ResourceId();
  m_state.viewport = SDspViewport9{0, 0, m_parameters.backBufferWidth, m_parameters.backBufferHeight, 0.0f, 1.0f};
  m_inScene = false;
}

uint32_t CDspRecordDevice::AddRef() { return ++m_refs; }

uint32_t CDspRecordDevice::Release() {
  // The new count is kept in a local, since m_refs may not be read once the object has deleted
  // itself.
  const uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// Ids only count upwards and are not handed out again after a resource goes, so an old log entry
// is not mistaken for a newer resource. The map stores a plain pointer and takes no reference.
uint32_t CDspRecordDevice::RegisterResource(CDspRecordResource* resource) {
  const uint32_t id = m_nextId++;
  m_resources[id] = resource;
  return id;
}

// Must run before the resource's memory goes, or FindResource would hand out a dangling pointer.
// Bindings in m_state that still name the id are left as they are.
void CDspRecordDevice::UnregisterResource(uint32_t id) { m_resources.erase(id); }

// Null for an id that is no longer registered. Callers cast the result for the render target and
// depth ids straight to CRecSurface, so only ids of surfaces may be stored in those two fields.
CDspRecordResource* CDspRecordDevice::FindResource(uint32_t id) const {
  const auto it = m_resources.find(id);
  return it != m_resources.end() ? it->second : nullptr;
}

// Whether a resource stands in the way of a reset is its own answer, through CountsForReset. Reset
// goes on only when this is 0, unless an injected result takes the place of the check.
uint32_t CDspRecordDevice::CountDefaultPoolResources() const {
  return static_cast<uint32_t>(std::count_if(m_resources.begin(), m_resources.end(),
                                             [](const auto& r) { return r.second->CountsForReset(); }));
}

// Hands the result back, so that a method can log and return in one statement. The counter also
// rises for failed calls and in count-only mode; only the list entry is left out then. The
// operation is the index into m_counts, so its value must lie within that array.
DspResult CDspRecordDevice::Log(EDspRecordOp op, DspResult result, uint32_t a0, uint32_t a1, uint32_t a2,
                                uint32_t a3) {
  ++m_counts[static_cast<size_t>(op)];
  if (!m_injections->countOnly) m_calls.push_back(SDspRecordCall{op, result, {a0, a1, a2, a3}});
  return result;
}

// Only the lists are emptied; m_counts goes on from its old values.
void CDspRecordDevice::ClearLog() {
  m_calls.clear();
  m_draws.clear();
}

// Decides whether an injected failure hits this creation. With failCreationAt at 3 and the counter
// at 0, two creations pass, the third fails and the injection switches itself off. The counter is
// not set back here, so a later number must lie above it to take effect.
bool CDspRecordDevice::CreationFails() {
  SDspRecordInjections& in = *m_injections;
  if (in.failCreationAt == 0) return false;
  if (++in.creationCounter != in.failCreationAt) return false;
  in.failCreationAt = 0;
  return true;
}

// The loss value has three meanings: 0 is working, 1 is lost and not yet ready for a reset, and
// anything else is lost but ready to be reset.
DspResult CDspRecordDevice::TestCooperativeLevel() {
  const uint8_t loss = m_injections->loss;
  return Log(EDspRecordOp::TestCooperativeLevel,
             loss == 0 ? D3D_OK : loss == 1 ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET);
}

// Bad parameters are refused first and leave the loss state alone. After that a lost device
// refuses, then an injected result applies, and only then are the open scene and living resources
// checked.
DspResult CDspRecordDevice::Reset(SDspPresentParameters9* parameters) {
  SDspRecordInjections& in = *m_injections;
  if (!parameters || parameters->backBufferWidth == 0 || parameters->backBufferHeight == 0 ||
      DspFormatBitsPerPixel(parameters->backBufferFormat) == 0) {
    return Log(EDspRecordOp::Reset, D3DERR_INVALIDCALL);
  }
  // In this state the reset changes nothing, and an injected result stays waiting for a later
  // attempt.
  if (in.loss == 1) return Log(EDspRecordOp::Reset, D3DERR_DEVICELOST);
  DspResult result = D3D_OK;
  // An injected result is used up by one reset and replaces the check of scene and resources.
  if (in.nextResetResult != D3D_OK) {
    result = in.nextResetResult;
    in.nextResetResult = D3D_OK;
  } else if (m_inScene || CountDefaultPoolResources() != 0) {
    // Every default-pool object must be gone before a reset.
    result = D3DERR_INVALIDCALL;
  }
  if (DspFailed(result)) {
    // A failed reset leaves the device waiting for the next one.
    in.loss = 2;
    // The first argument is the number of default-pool resources still counted, which shows
    // whether leftovers blocked the reset.
    return Log(EDspRecordOp::Reset, result, CountDefaultPoolResources());
  }
  // The order matters: MakeBackBuffer reads the new parameters, and ResetState reads both the
  // parameters and the back buffer.
  m_parameters = *parameters;
  MakeBackBuffer();
  ResetState();
  in.loss = 0;
  return Log(EDspRecordOp::Reset, D3D_OK, parameters->backBufferWidth, parameters->backBufferHeight,
             parameters->windowed ? 1u : 0u);
}

// A present inside a scene is refused before the pacing, so it neither waits nor moves the next
// deadline.
DspResult CDspRecordDevice::Present() {
  if (m_inScene) return Log(EDspRecordOp::Present, D3DERR_INVALIDCALL);
  if (m_injections->paced) {
    // As a vertical sync at 60 Hz would: headless game runs do not spin.
    using namespace std::chrono;
    const int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    if (m_nextPresentNs > now) std::this_thread::sleep_for(nanoseconds(m_nextPresentNs - now));
    // One frame is 16666666 ns. Counting from the later of now and the old deadline means that a
    // late frame starts a new rhythm: with a deadline at 100 ms and now at 130 ms, the next is
    // near 146.7 ms, and later frames do not rush to catch up.
    m_nextPresentNs = std::max(now, m_nextPresentNs) + 1000000000 / 60;
  }
  // Both loss states look the same here; TestCooperativeLevel is the call that tells whether a
  // reset can be tried.
  return Log(EDspRecordOp::Present, m_injections->loss != 0 ? D3DERR_DEVICELOST : D3D_OK);
}

// Hands out the same injected limits that the texture and stream checks use. Like the other plain
// queries, it is not logged.
DspResult CDspRecordDevice::GetDeviceCaps(SDspCaps9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = m_injections->caps;
  return D3D_OK;
}

// Scenes do not nest. A second BeginScene fails and leaves the first scene open, so one EndScene
// still closes it.
DspResult CDspRecordDevice::BeginScene() {
  if (m_inScene) return Log(EDspRecordOp::BeginScene, D3DERR_INVALIDCALL);
  m_inScene = true;
  return Log(EDspRecordOp::BeginScene, D3D_OK);
}

// After a successful end, draws are refused until the next BeginScene, while Present and Reset
// become possible.
DspResult CDspRecordDevice::EndScene() {
  if (!m_inScene) return Log(EDspRecordOp::EndScene, D3DERR_INVALIDCALL);
  m_inScene = false;
  return Log(EDspRecordOp::EndScene, D3D_OK);
}

// A null ramp keeps the current one, but the call is still logged as a success.
void CDspRecordDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const SDspGammaRamp9* ramp) {
  if (ramp) m_gamma = *ramp;
  Log(EDspRecordOp::SetGammaRamp, D3D_OK, swapChain, flags);
}

void CDspRecordDevice::GetGammaRamp(uint32_t /*swapChain*/, SDspGammaRamp9* ramp) {
  if (ramp) *ramp = m_gamma;
}

// Returns the previous setting, not the new one, so that a caller can put it back later.
bool CDspRecordDevice::ShowCursor(bool show) {
  const bool was = m_cursorShown;
  m_cursorShown = show;
  Log(EDspRecordOp::ShowCursor, D3D_OK, show ? 1u : 0u);
  return was;
}

// The position is only logged. Negative coordinates wrap in the unsigned log fields: -1 appears as
// 4294967295, and a cast back to int32_t restores it.
void CDspRecordDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t flags) {
  Log(EDspRecordOp::SetCursorPosition, D3D_OK, static_cast<uint32_t>(x), static_cast<uint32_t>(y), flags);
}

// Only the presence of an image is checked; the hot spot is logged as given.
DspResult CDspRecordDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDspSurface9* image) {
  return Log(EDspRecordOp::SetCursorProperties, image ? D3D_OK : D3DERR_INVALIDCALL, hotSpotX, hotSpotY,
             IdOf(image));
}

// A fixed 268435456 bytes (256 MiB), whatever has been created so far.
uint32_t CDspRecordDevice::GetAvailableTextureMem() { return 256u << 20; }

DspResult CDspRecordDevice::EvictManagedResources() { return Log(EDspRecordOp::EvictManagedResources, D3D_OK); }

// There is one swap chain with one back buffer, so only index 0 of both is accepted. The surface
// comes with an added reference that the caller must release.
DspResult CDspRecordDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t /*type*/,
                                          IDspSurface9** surface) {
  if (!surface || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
  auto* bb = static_cast<CRecSurface*>(m_backBuffer);
  bb->AddRef();
  *surface = bb;
  return D3D_OK;
}

// The output is cleared before the remaining checks, so it is null on the not-found results. On
// success the caller owns one reference.
DspResult CDspRecordDevice::GetRenderTarget(uint32_t index, IDspSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0) return D3DERR_NOTFOUND;
  // The state holds an id and no reference, so the target may have been destroyed while bound; the
  // lookup then finds nothing.
  auto* rt = static_cast<CRecSurface*>(FindResource(m_state.renderTargetId));
  if (!rt) return D3DERR_NOTFOUND;
  rt->AddRef();
  *surface = rt;
  return D3D_OK;
}

// Accepts only target 0 and a surface created with render-target usage. A refused call leaves both
// the old target and the viewport in place. The null test must stay before
// AsSurface(surface)->Usage(), which needs a real surface.
DspResult CDspRecordDevice::SetRenderTarget(uint32_t index, IDspSurface9* surface) {
  if (index != 0 || !surface || !(AsSurface(surface)->Usage() & D3DUSAGE_RENDERTARGET)) {
    return Log(EDspRecordOp::SetRenderTarget, D3DERR_INVALIDCALL, index, IdOf(surface));
  }
  m_state.renderTargetId = surface->GetId();
  const SImage& image = AsSurface(surface)->Image();
  // A new target brings a viewport over all of it.
  m_state.viewport = SDspViewport9{0, 0, image.width, image.height, 0.0f, 1.0f};
  return Log(EDspRecordOp::SetRenderTarget, D3D_OK, index, IdOf(surface));
}

// Not found covers two cases: no depth surface was bound, or the bound one no longer exists.
DspResult CDspRecordDevice::GetDepthStencilSurface(IDspSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  auto* ds = static_cast<CRecSurface*>(FindResource(m_state.depthStencilId));
  if (!ds) return D3DERR_NOTFOUND;
  ds->AddRef();
  *surface = ds;
  return D3D_OK;
}

// Null is valid and unbinds the depth surface by storing id 0. Any other surface must have a depth
// format, or the old binding stays.
DspResult CDspRecordDevice::SetDepthStencilSurface(IDspSurface9* surface) {
  if (surface && !DspFormatIsDepth(AsSurface(surface)->Image().format)) {
    return Log(EDspRecordOp::SetDepthStencilSurface, D3DERR_INVALIDCALL, IdOf(surface));
  }
  m_state.depthStencilId = IdOf(surface);
  return Log(EDspRecordOp::SetDepthStencilSurface, D3D_OK, IdOf(surface));
}

// Fills the bytes of the bound surfaces, so that read-backs show the cleared values. The area is
// limited by the viewport, as well as by the rectangles when there are any.
DspResult CDspRecordDevice::Clear(uint32_t rectCount, const SDspRect9* rects, uint32_t flags, uint32_t color,
                                  float z, uint32_t stencil) {
  // Count and pointer must agree: no rectangles means the whole viewport, while a count without a
  // list, or a list without a count, is refused.
  if ((rectCount != 0) != (rects != nullptr)) return Log(EDspRecordOp::Clear, D3DERR_INVALIDCALL, flags, color);
  const SDspViewport9& vp = m_state.viewport;
  // Right and bottom are exclusive, so a viewport at 10 with width 20 covers 10 to 29.
  const SDspRect9 viewRect{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y),
                           static_cast<int32_t>(vp.x + vp.width), static_cast<int32_t>(vp.y + vp.height)};
  auto clearImage = [&](SImage& image, bool depth) {
    const uint32_t bpp = image.BytesPerPixel();
    // Without a whole number of bytes per pixel no pixel can be addressed, so such an image is
    // left as it is and the clear still succeeds.
    if (bpp == 0) return;
    auto fill = [&](SDspRect9 r) {
      // Cuts the rectangle to the viewport and the image. Columns 10 to 50 in a viewport from 20
      // to 40 on an image 30 wide become 20 to 30. If nothing overlaps, right is not above left
      // and the loops do not run.
      r.left = std::max({r.left, viewRect.left, 0});
      r.top = std::max({r.top, viewRect.top, 0});
      r.right = std::min({r.right, viewRect.right, static_cast<int32_t>(image.width)});
      r.bottom = std::min({r.bottom, viewRect.bottom, static_cast<int32_t>(image.height)});
      for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = image.bytes.data() + static_cast<size_t>(y) * image.pitch;
        for (int32_t x = r.left; x < r.right; ++x) {
          uint8_t* at = row + static_cast<size_t>(x) * bpp;
          if (depth) WriteDepth(image, at, z, stencil, flags);
          else WritePixel(image, at, color);
        }
      }
    };
    if (rectCount == 0) fill(viewRect);
    for (uint32_t i = 0; i < rectCount; ++i) fill(rects[i]);
  };
  // Counting only, clears stand for the hardware's work and write nothing.
  const bool write = !m_injections->countOnly;
  if ((flags & D3DCLEAR_TARGET) && write) {
    if (auto* rt = static_cast<CRecSurface*>(FindResource(m_state.renderTargetId))) clearImage(rt->Image(), false);
  }
  // Asking for depth or stencil with no depth surface bound is an error, in count-only mode too.
  if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
    auto* ds = static_cast<CRecSurface*>(FindResource(m_state.depthStencilId));
    if (!ds) return Log(EDspRecordOp::Clear, D3DERR_INVALIDCALL, flags, color);
    if (write) clearImage(ds->Image(), true);
  }
  uint32_t zBits = 0;
  // Copies the bits of the float, so the log keeps the exact depth: 1.0 appears as 0x3F800000. A
  // numeric cast would turn 0.5 into 0.
  std::memcpy(&zBits, &z, 4);
  return Log(EDspRecordOp::Clear, D3D_OK, flags, color, zBits, stencil);
}

// The viewport is stored unchecked and may reach beyond the target; Clear cuts it to the image
// when it writes.
DspResult CDspRecordDevice::SetViewport(const SDspViewport9* viewport) {
  if (!viewport) return Log(EDspRecordOp::SetViewport, D3DERR_INVALIDCALL);
  m_state.viewport = *viewport;
  return Log(EDspRecordOp::SetViewport, D3D_OK, viewport->x, viewport->y, viewport->width, viewport->height);
}

DspResult CDspRecordDevice::GetViewport(SDspViewport9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = m_state.viewport;
  return D3D_OK;
}

// Goes to the log only. The rectangle is not part of m_state, so neither Clear nor a recorded draw
// sees it.
DspResult CDspRecordDevice::SetScissorRect(const SDspRect9* rect) {
  if (!rect) return Log(EDspRecordOp::SetScissorRect, D3DERR_INVALIDCALL);
  return Log(EDspRecordOp::SetScissorRect, D3D_OK, static_cast<uint32_t>(rect->left),
             static_cast<uint32_t>(rect->top), static_cast<uint32_t>(rect->right), static_cast<uint32_t>(rect->bottom));
}

// Planes 0 to 5 are accepted. The log keeps the index, not the plane's coefficients.
DspResult CDspRecordDevice::SetClipPlane(uint32_t index, const float* plane) {
  return Log(EDspRecordOp::SetClipPlane, plane && index < 6 ? D3D_OK : D3DERR_INVALIDCALL, index);
}

// Copies between two different surfaces, scaling when the rectangles differ in size. A null
// rectangle means the whole surface.
DspResult CDspRecordDevice::StretchRect(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                        const SDspRect9* destRect, EDspD3DTextureFilter filter) {
  if (!source || !dest || source == dest) return Log(EDspRecordOp::StretchRect, D3DERR_INVALIDCALL);
  SImage& s = AsSurface(source)->Image();
  SImage& d = AsSurface(dest)->Image();
  const SDspRect9 sr = sourceRect ? *sourceRect
                                  : SDspRect9{0, 0, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height)};
  const SDspRect9 dr = destRect ? *destRect
                                : SDspRect9{0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
  // Address serves here only to check the rectangles; the offset it gives back is not used.
  size_t unused = 0;
  // Pixels are copied as raw bytes, so both formats must share a layout and have a whole pixel
  // size. Blocks cannot be sampled pixel by pixel, so compressed formats are refused.
  if (!SameLayout(s.format, d.format) || DspFormatIsCompressed(s.format) || s.BytesPerPixel() == 0 ||
      !s.Address(&sr, unused) || !d.Address(&dr, unused)) {
    return Log(EDspRecordOp::StretchRect, D3DERR_INVALIDCALL, source->GetId(), dest->GetId());
  }
  // Counting only, copies stand for the hardware's work and write nothing.
  if (m_injections->countOnly) return Log(EDspRecordOp::StretchRect, D3D_OK, source->GetId(), dest->GetId(), filter);
  // Nearest sample at each target pixel's centre: the recorder copies, it does not filter.
  const uint32_t bpp = s.BytesPerPixel();
  // The 64-bit types keep the products in the sampling formulas from overflowing.
  const int64_t sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  for (int64_t y = 0; y < dh; ++y) {
    // Doubling both sides puts the half pixel into integers. Shrinking 4 rows to 2 reads source
    // rows 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3; growing 2 rows to 4 reads 0, 0, 1, 1.
    const int64_t sy = sr.top + (2 * y + 1) * sh / (2 * dh);
    for (int64_t x = 0; x < dw; ++x) {
      const int64_t sx = sr.left + (2 * x + 1) * sw / (2 * dw);
      std::memcpy(d.bytes.data() + static_cast<size_t>(dr.top + y) * d.pitch + static_cast<size_t>(dr.left + x) * bpp,
                  s.bytes.data() + static_cast<size_t>(sy) * s.pitch + static_cast<size_t>(sx) * bpp, bpp);
    }
  }
  return Log(EDspRecordOp::StretchRect, D3D_OK, source->GetId(), dest->GetId(), filter);
}

// Reads a whole surface back into system memory. There is no scaling or conversion: size and
// layout must match, and the destination must be in the system-memory pool.
DspResult CDspRecordDevice::GetRenderTargetData(IDspSurface9* renderTarget, IDspSurface9* dest) {
  if (!renderTarget || !dest) return Log(EDspRecordOp::GetRenderTargetData, D3DERR_INVALIDCALL);
  SImage& s = AsSurface(renderTarget)->Image();
  SImage& d = AsSurface(dest)->Image();
  if (AsSurface(dest)->Pool() != D3DPOOL_SYSTEMMEM || s.width != d.width || s.height != d.height ||
      !SameLayout(s.format, d.format)) {
    return Log(EDspRecordOp::GetRenderTargetData, D3DERR_INVALIDCALL, renderTarget->GetId(), dest->GetId());
  }
  // With equal size and layout the byte vector can be assigned as a whole, without going row by
  // row.
  d.bytes = s.bytes;
  return Log(EDspRecordOp::GetRenderTargetData, D3D_OK, renderTarget->GetId(), dest->GetId());
}

// Uploads a rectangle from system memory to a default-pool surface. The formats must be identical
// here, which is stricter than the layout test in StretchRect.
DspResult CDspRecordDevice::UpdateSurface(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                          const int32_t* destPoint) {
  if (!source || !dest) return Log(EDspRecordOp::UpdateSurface, D3DERR_INVALIDCALL);
  SImage& s = AsSurface(source)->Image();
  SImage& d = AsSurface(dest)->Image();
  const SDspRect9 sr = sourceRect ? *sourceRect
                                  : SDspRect9{0, 0, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height)};
  const int32_t dx = destPoint ? destPoint[0] : 0, dy = destPoint ? destPoint[1] : 0;
  // The target rectangle takes the source's size at the given point: source columns 8 to 24 and
  // rows 0 to 16, placed at (32, 16), cover columns 32 to 48 and rows 16 to 32.
  const SDspRect9 dr{dx, dy, dx + sr.right - sr.left, dy + sr.bottom - sr.top};
  // Byte offsets of the two top-left corners, filled in by the Address calls and used as the
  // starting points of the row copies.
  size_t so = 0, dof = 0;
  if (AsSurface(source)->Pool() != D3DPOOL_SYSTEMMEM || AsSurface(dest)->Pool() != D3DPOOL_DEFAULT ||
      s.format != d.format || !s.Address(&sr, so) || !d.Address(&dr, dof)) {
    return Log(EDspRecordOp::UpdateSurface, D3DERR_INVALIDCALL, source->GetId(), dest->GetId());
  }
  const bool blocks = DspFormatIsCompressed(s.format);
  // For compressed formats a row is a row of blocks, rounded up: an extent of 10 x 6 in DXT1 works
  // out to 2 rows of 3 blocks, 24 bytes each. Counting pixel rows instead would copy far past the
  // rectangle.
  const uint32_t rows = blocks ? (static_cast<uint32_t>(sr.bottom - sr.top) + 3) / 4 : sr.bottom - sr.top;
  const uint32_t rowBytes = blocks ? (static_cast<uint32_t>(sr.right - sr.left) + 3) / 4 * DspFormatBlockBytes(s.format)
                                   : (sr.right - sr.left) * s.BytesPerPixel();
  for (uint32_t y = 0; y < rows; ++y) {
    // Each side advances by its own pitch, because the two surfaces may differ in width.
    std::memcpy(d.bytes.data() + dof + static_cast<size_t>(y) * d.pitch,
                s.bytes.data() + so + static_cast<size_t>(y) * s.pitch, rowBytes);
  }
  return Log(EDspRecordOp::UpdateSurface, D3D_OK, source->GetId(), dest->GetId());
}

// Copies surface by surface, pairing them by position, so both textures must have the same type
// and the same number of surfaces. The null tests come first because the type query needs both
// objects.
DspResult CDspRecordDevice::UpdateTexture(IDspBaseTexture9* source, IDspBaseTexture9* dest) {
  CRecTextureBase* s = AsTextureBase(source);
  CRecTextureBase* d = AsTextureBase(dest);
  if (!s || !d || source->GetType() != dest->GetType() || s->m_surfaces.size() != d->m_surfaces.size()) {
    return Log(EDspRecordOp::UpdateTexture, D3DERR_INVALIDCALL, IdOf(source), IdOf(dest));
  }
  for (size_t i = 0; i < s->m_surfaces.size(); ++i) {
    SImage& a = s->m_surfaces[i]->Image();
    SImage& b = d->m_surfaces[i]->Image();
    if (a.format != b.format || a.bytes.size() != b.bytes.size()) {
      return Log(EDspRecordOp::UpdateTexture, D3DERR_INVALIDCALL, IdOf(source), IdOf(dest));
    }
    b.bytes = a.bytes;
  }
  return Log(EDspRecordOp::UpdateTexture, D3D_OK, IdOf(source), IdOf(dest));
}

// Works on the given surface, not on the bound target, and ignores the viewport. A rectangle that
// Address refuses fails the call, where Clear would cut it to size.
DspResult CDspRecordDevice::ColorFill(IDspSurface9* surface, const SDspRect9* rect, uint32_t color) {
  if (!surface) return Log(EDspRecordOp::ColorFill, D3DERR_INVALIDCALL);
  SImage& image = AsSurface(surface)->Image();
  SDspRect9 r = rect ? *rect : SDspRect9{0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
  size_t unused = 0;
  if (DspFormatIsCompressed(image.format) || image.BytesPerPixel() == 0 || !image.Address(&r, unused)) {
    return Log(EDspRecordOp::ColorFill, D3DERR_INVALIDCALL, surface->GetId());
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    for (int32_t x = r.left; x < r.right; ++x) {
      WritePixel(image, image.bytes.data() + static_cast<size_t>(y) * image.pitch + static_cast<size_t>(x) * image.BytesPerPixel(),
                 color);
    }
  }
  return Log(EDspRecordOp::ColorFill, D3D_OK, surface->GetId(), color);
}

namespace {

// Checks a texture request and finds its level count: 0 asks for the full chain.
DspResult CheckTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t& levels, EDspD3DFormat format,
                       uint32_t usage, EDspD3DPool pool, const SDspCaps9& caps) {
  // A format of 0 bits per pixel is one that the layout functions do not know, so no size could be
  // worked out for it.
  if (width == 0 || height == 0 || depth == 0 || DspFormatBitsPerPixel(format) == 0) return D3DERR_INVALIDCALL;
  // Only width and height are compared with the limits here; CreateVolumeTexture checks the depth
  // itself.
  if (width > caps.maxTextureWidth || height > caps.maxTextureHeight) return D3DERR_INVALIDCALL;
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) && pool == D3DPOOL_MANAGED &&
      !(usage & D3DUSAGE_DYNAMIC)) {
    return D3DERR_INVALIDCALL;
  }
  // The level count is changed for the caller, who creates exactly that many. A 256 x 64 texture
  // asked for with 0 or 12 levels gets 9.
  const uint32_t full = DspFullMipCount(width, height, depth);
  if (levels == 0 || levels > full) levels = full;
  // Adds up the levels in 64 bits before anything is allocated: a 4 x 4 texture of 32-bit pixels
  // with its full chain needs 64 + 16 + 4 = 84 bytes. Too large a total is reported as out of
  // memory, not as an invalid call.
  uint64_t total = 0;
  for (uint32_t l = 0; l < levels; ++l) {
    total += DspFormatLevelSize(format, DspMipExtent(width, l), DspMipExtent(height, l), DspMipExtent(depth, l));
  }
  return total > kMaxResourceBytes ? E_OUTOFMEMORY : D3D_OK;
}

}  // namespace

// The output is set to null before the checks, so a failed creation leaves no stale pointer. The
// fourth logged argument is the new id and stays 0 on failure.
DspResult CDspRecordDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                          EDspD3DFormat format, EDspD3DPool pool, IDspTexture9** texture) {
  if (!texture) return Log(EDspRecordOp::CreateTexture, D3DERR_INVALIDCALL);
  *texture = nullptr;
  DspResult r = CheckTexture(width, height, 1, levels, format, usage, pool, m_injections->caps);
  // The injection is asked only after a valid request, so invalid calls do not use up its count.
  // The other resource creators keep this order as well.
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateTexture, r, width, height, format);
  auto* t = new CRecTexture(this, pool);
  t->m_levels = levels;
  // One surface per level, pushed from the largest down, so the index in m_surfaces is the level.
  for (uint32_t l = 0; l < levels; ++l) {
    t->m_surfaces.push_back(
        new CRecSurface(this, format, DspMipExtent(width, l), DspMipExtent(height, l), usage, pool, false));
  }
  *texture = t;
  return Log(EDspRecordOp::CreateTexture, D3D_OK, width, height, format, t->GetId());
}

// Builds six square faces, each with its own chain of levels. The check is shared with the flat
// textures, with 6 passed as the depth.
DspResult CDspRecordDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, EDspD3DFormat format,
                                              EDspD3DPool pool, IDspCubeTexture9** texture) {
  if (!texture) return Log(EDspRecordOp::CreateCubeTexture, D3DERR_INVALIDCALL);
  *texture = nullptr;
  DspResult r = CheckTexture(edge, edge, 6, levels, format, usage, pool, m_injections->caps);
  // The check saw a depth of 6, which can allow more levels than a small edge has: an edge of 2
  // may come back with 3 levels, while its own chain has 2.
  levels = std::min(levels, DspFullMipCount(edge, edge));
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateCubeTexture, r, edge, format);
  auto* t = new CRecCubeTexture(this, pool);
  t->m_levels = levels;
  t->m_faces = 6;
  // Faces are the outer loop, so a surface sits at face * levels + level: with 3 levels, level 1
  // of face 2 is at 7. Code that indexes m_surfaces relies on this order.
  for (uint32_t f = 0; f < 6; ++f) {
    for (uint32_t l = 0; l < levels; ++l) {
      t->m_surfaces.push_back(
          new CRecSurface(this, format, DspMipExtent(edge, l), DspMipExtent(edge, l), usage, pool, false));
    }
  }
  *texture = t;
  return Log(EDspRecordOp::CreateCubeTexture, D3D_OK, edge, format, levels, t->GetId());
}

// The levels are images held by the texture itself, not separate surfaces as in the flat and cube
// textures.
DspResult CDspRecordDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                                uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                                IDspVolumeTexture9** texture) {
  if (!texture) return Log(EDspRecordOp::CreateVolumeTexture, D3DERR_INVALIDCALL);
  *texture = nullptr;
  DspResult r = CheckTexture(width, height, depth, levels, format, usage, pool, m_injections->caps);
  // Two rules that the shared check does not know: the depth has its own limit, and a volume
  // cannot be a render target.
  if (r == D3D_OK && (depth > m_injections->caps.maxVolumeExtent || (usage & D3DUSAGE_RENDERTARGET))) {
    r = D3DERR_INVALIDCALL;
  }
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateVolumeTexture, r, width, height, depth, format);
  auto* t = new CRecVolumeTexture(this, pool, usage);
  t->m_levels.resize(levels);
  for (uint32_t l = 0; l < levels; ++l) {
    // Depth halves along with the other extents and stops at 1: 16 x 16 x 4 is followed by 8 x 8 x
    // 2 and 4 x 4 x 1.
    t->m_levels[l].Allocate(format, DspMipExtent(width, l), DspMipExtent(height, l), DspMipExtent(depth, l));
  }
  *texture = t;
  return Log(EDspRecordOp::CreateVolumeTexture, D3D_OK, width, height, depth, t->GetId());
}

// An empty buffer is invalid, while one above the limit counts as out of memory. The vertex format
// argument is ignored, and the buffer is created with an unknown format.
DspResult CDspRecordDevice::CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t /*fvf*/, EDspD3DPool pool,
                                               IDspVertexBuffer9** buffer) {
  if (!buffer) return Log(EDspRecordOp::CreateVertexBuffer, D3DERR_INVALIDCALL);
  *buffer = nullptr;
  DspResult r = size == 0 ? D3DERR_INVALIDCALL : size > kMaxResourceBytes ? E_OUTOFMEMORY : D3D_OK;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateVertexBuffer, r, size, usage, pool);
  auto* b = new CRecBuffer<IDspVertexBuffer9>(this, pool, size, usage, D3DFMT_UNKNOWN);
  *buffer = b;
  return Log(EDspRecordOp::CreateVertexBuffer, D3D_OK, size, usage, pool, b->GetId());
}

DspResult CDspRecordDevice::CreateIndexBuffer(uint32_t size, uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                              IDspIndexBuffer9** buffer) {
  if (!buffer) return Log(EDspRecordOp::CreateIndexBuffer, D3DERR_INVALIDCALL);
  *buffer = nullptr;
  // Only the 16-bit and 32-bit index formats are accepted. An invalid size or format is reported
  // before the memory limit is looked at.
  DspResult r = size == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ? D3DERR_INVALIDCALL
                : size > kMaxResourceBytes                                         ? E_OUTOFMEMORY
                                                                                   : D3D_OK;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateIndexBuffer, r, size, usage, pool);
  auto* b = new CRecBuffer<IDspIndexBuffer9>(this, pool, size, usage, format);
  *buffer = b;
  return Log(EDspRecordOp::CreateIndexBuffer, D3D_OK, size, usage, pool, b->GetId());
}

// Makes a single-level surface in the default pool. Multisampling, quality and the lockable flag
// are accepted but have no effect.
DspResult CDspRecordDevice::CreateRenderTarget(uint32_t width, uint32_t height, EDspD3DFormat format,
                                               uint32_t /*multiSample*/, uint32_t /*quality*/, bool /*lockable*/,
                                               IDspSurface9** surface) {
  if (!surface) return Log(EDspRecordOp::CreateRenderTarget, D3DERR_INVALIDCALL);
  *surface = nullptr;
  uint32_t levels = 1;
  DspResult r = CheckTexture(width, height, 1, levels, format, 0, D3DPOOL_DEFAULT, m_injections->caps);
  // Compressed and depth formats have a known size and so pass the shared check; they must be
  // refused here because neither can be a colour target.
  if (r == D3D_OK && (DspFormatIsCompressed(format) || DspFormatIsDepth(format))) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateRenderTarget, r, width, height, format);
  auto* s = new CRecSurface(this, format, width, height, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true);
  *surface = s;
  return Log(EDspRecordOp::CreateRenderTarget, D3D_OK, width, height, format, s->GetId());
}

// Uses its own check in place of CheckTexture: the format must be a depth format and the size must
// stay under the memory limit, but the texture size limits in the caps are not applied.
DspResult CDspRecordDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, EDspD3DFormat format,
                                                      uint32_t /*multiSample*/, uint32_t /*quality*/,
                                                      bool /*discard*/, IDspSurface9** surface) {
  if (!surface) return Log(EDspRecordOp::CreateDepthStencilSurface, D3DERR_INVALIDCALL);
  *surface = nullptr;
  DspResult r = width == 0 || height == 0 || !DspFormatIsDepth(format) ? D3DERR_INVALIDCALL
                : DspFormatLevelSize(format, width, height) > kMaxResourceBytes ? E_OUTOFMEMORY
                                                                                 : D3D_OK;
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateDepthStencilSurface, r, width, height, format);
  auto* s = new CRecSurface(this, format, width, height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, true);
  *surface = s;
  return Log(EDspRecordOp::CreateDepthStencilSurface, D3D_OK, width, height, format, s->GetId());
}

// A surface without render-target or depth usage, as needed for uploads and read-backs. The
// managed pool is refused before the size is checked.
DspResult CDspRecordDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, EDspD3DFormat format,
                                                        EDspD3DPool pool, IDspSurface9** surface) {
  if (!surface) return Log(EDspRecordOp::CreateOffscreenPlainSurface, D3DERR_INVALIDCALL);
  *surface = nullptr;
  uint32_t levels = 1;
  DspResult r = pool == D3DPOOL_MANAGED ? D3DERR_INVALIDCALL
                                         : CheckTexture(width, height, 1, levels, format, 0, pool, m_injections->caps);
  if (r == D3D_OK && CreationFails()) r = D3DERR_OUTOFVIDEOMEMORY;
  if (r != D3D_OK) return Log(EDspRecordOp::CreateOffscreenPlainSurface, r, width, height, format);
  auto* s = new CRecSurface(this, format, width, height, 0, pool, true);
  *surface = s;
  return Log(EDspRecordOp::CreateOffscreenPlainSurface, D3D_OK, width, height, format, s->GetId());
}

// The caller passes no length, so the list must finish with an end element; it is copied up to and
// including that element.
DspResult CDspRecordDevice::CreateVertexDeclaration(const SDspVertexElement9* elements,
                                                    IDspVertexDeclaration9** declaration) {
  if (!declaration || !elements) return Log(EDspRecordOp::CreateVertexDeclaration, D3DERR_INVALIDCALL);
  *declaration = nullptr;
  // At most 64 elements before the end element, as the hardware allows.
  std::vector<SDspVertexElement9> list;
  // The bound includes 64, so that an end element after 64 real ones is still found. For three
  // elements and an end, the loop stops at i = 3 and logs 3.
  for (size_t i = 0; i <= 64; ++i) {
    list.push_back(elements[i]);
    if (IsDeclEnd(elements[i])) {
      *declaration = new CRecDeclaration(std::move(list));
      return Log(EDspRecordOp::CreateVertexDeclaration, D3D_OK, static_cast<uint32_t>(i));
    }
  }
  return Log(EDspRecordOp::CreateVertexDeclaration, D3DERR_INVALIDCALL);
}

// Checks only that the program is for the vertex stage and names a family. Creating a shader does
// not consult CreationFails, so it neither fails by injection nor moves that counter.
DspResult CDspRecordDevice::CreateVertexShader(const SDspProgramDesc& program, IDspVertexShader9** shader) {
  if (!shader || program.stage != EDspShaderStage::Vertex || program.family.empty()) {
    return Log(EDspRecordOp::CreateVertexShader, D3DERR_INVALIDCALL);
  }
  *shader = new CRecShader<IDspVertexShader9>(program);
  return Log(EDspRecordOp::CreateVertexShader, D3D_OK);
}

// The stage test keeps the two kinds apart: a vertex program passed here is refused.
DspResult CDspRecordDevice::CreatePixelShader(const SDspProgramDesc& program, IDspPixelShader9** shader) {
  if (!shader || program.stage != EDspShaderStage::Pixel || program.family.empty()) {
    return Log(EDspRecordOp::CreatePixelShader, D3DERR_INVALIDCALL);
  }
  *shader = new CRecShader<IDspPixelShader9>(program);
  return Log(EDspRecordOp::CreatePixelShader, D3D_OK);
}

// Any state number and value is accepted and kept; there is no list of valid states.
DspResult CDspRecordDevice::SetRenderState(uint32_t state, uint32_t value) {
  m_state.renderStates[state] = value;
  return Log(EDspRecordOp::SetRenderState, D3D_OK, state, value);
}

// A state that was never set reads as 0, not as a Direct3D default, because the map starts out
// empty.
DspResult CDspRecordDevice::GetRenderState(uint32_t state, uint32_t* value) {
  if (!value) return D3DERR_INVALIDCALL;
  const auto it = m_state.renderStates.find(state);
  *value = it != m_state.renderStates.end() ? it->second : 0;
  return D3D_OK;
}

// The outer index creates the sampler's own map on first use, so any sampler number is accepted.
DspResult CDspRecordDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  m_state.samplerStates[sampler][type] = value;
  return Log(EDspRecordOp::SetSamplerState, D3D_OK, sampler, type, value);
}

DspResult CDspRecordDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) {
  if (!value) return D3DERR_INVALIDCALL;
  // Uses find rather than the index operator, which would add empty entries that later draws would
  // then copy.
  const auto s = m_state.samplerStates.find(sampler);
  *value = 0;
  if (s != m_state.samplerStates.end()) {
    const auto it = s->second.find(type);
    if (it != s->second.end()) *value = it->second;
  }
  return D3D_OK;
}

// Stores only the id, and removes the entry for null, so the map lists just the stages with
// something bound.
DspResult CDspRecordDevice::SetTexture(uint32_t stage, IDspBaseTexture9* texture) {
  if (texture) m_state.textures[stage] = texture->GetId();
  else m_state.textures.erase(stage);
  return Log(EDspRecordOp::SetTexture, D3D_OK, stage, IdOf(texture));
}

// The state keeps the program rather than the shader object. The log says only whether one was
// set, so the program itself has to be read from a recorded draw.
DspResult CDspRecordDevice::SetVertexShader(IDspVertexShader9* shader) {
  if (shader) m_state.vertexProgram = shader->GetProgram();
  else m_state.vertexProgram.reset();
  return Log(EDspRecordOp::SetVertexShader, D3D_OK, shader ? 1u : 0u);
}

DspResult CDspRecordDevice::SetPixelShader(IDspPixelShader9* shader) {
  if (shader) m_state.pixelProgram = shader->GetProgram();
  else m_state.pixelProgram.reset();
  return Log(EDspRecordOp::SetPixelShader, D3D_OK, shader ? 1u : 0u);
}

namespace {

// Registers of a bank: four values each, or one for the bool bank.
template <class T, size_t N>
void StoreRegisters(std::map<uint32_t, std::array<T, N>>& bank, uint32_t start, const T* data, uint32_t count) {
  // The data holds count * N values. With start 4, count 2 and N = 4, values 0-3 go to register 4
  // and values 4-7 to register 5; registers outside the range keep what they had.
  for (uint32_t i = 0; i < count; ++i) {
    std::array<T, N>& v = bank[start + i];
    std::copy(data + i * N, data + (i + 1) * N, v.begin());
  }
}

// Taken for the bool bank. A bank of arrays cannot match this form, because T would have to be
// both the array and the plain value, so the compiler picks the right one from the bank's type.
template <class T>
void StoreRegisters(std::map<uint32_t, T>& bank, uint32_t start, const T* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) bank[start + i] = data[i];
}

}  // namespace

// Shared by the six constant setters. The three banks of a stage log under one operation, so the
// first argument tells them apart: 0 for float, 1 for int and 2 for bool. A null pointer fails
// even when the count is 0.
template <class TBank, class T>
DspResult CDspRecordDevice::SetConstants(EDspRecordOp op, TBank& bank, uint32_t kind, uint32_t start, const T* data,
                                         uint32_t count) {
  if (!data) return Log(op, D3DERR_INVALIDCALL);
  // Only draws read the registers back, and counted draws keep no state.
  if (!m_injections->countOnly) StoreRegisters(bank, start, data, count);
  return Log(op, D3D_OK, kind, start, count);
}

// The count is in registers, not floats: two registers take eight floats.
DspResult CDspRecordDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetVertexShaderConstant, m_state.vertexConstants.floats, 0, start, data, count);
}

DspResult CDspRecordDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetPixelShaderConstant, m_state.pixelConstants.floats, 0, start, data, count);
}

DspResult CDspRecordDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetVertexShaderConstant, m_state.vertexConstants.ints, 1, start, data, count);
}

DspResult CDspRecordDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetPixelShaderConstant, m_state.pixelConstants.ints, 1, start, data, count);
}

// Here one value is one register. The values are stored as given, so a nonzero bool is not turned
// into 1.
DspResult CDspRecordDevice::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetVertexShaderConstant, m_state.vertexConstants.bools, 2, start, data, count);
}

DspResult CDspRecordDevice::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
  return SetConstants(EDspRecordOp::SetPixelShaderConstant, m_state.pixelConstants.bools, 2, start, data, count);
}

// Keeps the element list rather than the object. An empty list stands for no declaration.
DspResult CDspRecordDevice::SetVertexDeclaration(IDspVertexDeclaration9* declaration) {
  if (declaration) m_state.declaration = declaration->GetElements();
  else m_state.declaration.clear();
  return Log(EDspRecordOp::SetVertexDeclaration, D3D_OK, declaration ? 1u : 0u);
}

DspResult CDspRecordDevice::SetStreamSource(uint32_t stream, IDspVertexBuffer9* buffer, uint32_t offset,
                                            uint32_t stride) {
  if (stream >= m_injections->caps.maxStreams) return Log(EDspRecordOp::SetStreamSource, D3DERR_INVALIDCALL, stream);
  // Only these three fields are written, so a frequency set earlier stays. Null removes the whole
  // entry, including its frequency.
  if (buffer) {
    SDspRecordStream& s = m_state.streams[stream];
    s.bufferId = buffer->GetId();
    s.offset = offset;
    s.stride = stride;
  } else {
    m_state.streams.erase(stream);
  }
  return Log(EDspRecordOp::SetStreamSource, D3D_OK, stream, IdOf(buffer), offset, stride);
}

DspResult CDspRecordDevice::SetStreamSourceFreq(uint32_t stream, uint32_t divider) {
  if (stream >= m_injections->caps.maxStreams || !DspValidStreamFrequency(stream, divider)) {
    return Log(EDspRecordOp::SetStreamSourceFreq, D3DERR_INVALIDCALL);
  }
  // The index operator creates the entry if needed, so a frequency may be set before a buffer is
  // bound to the stream.
  m_state.streams[stream].frequency = divider;
  return Log(EDspRecordOp::SetStreamSourceFreq, D3D_OK, stream, divider);
}

// Null stores 0, which makes DrawIndexedPrimitive fail until a buffer is set again.
DspResult CDspRecordDevice::SetIndices(IDspIndexBuffer9* buffer) {
  m_state.indexBufferId = IdOf(buffer);
  return Log(EDspRecordOp::SetIndices, D3D_OK, IdOf(buffer));
}

// Checks the rules common to the four draw calls and stores the draw. It does not log; the caller
// passes the returned result to Log. In count-only mode the same checks decide the result, but
// nothing is kept.
DspResult CDspRecordDevice::RecordDraw(SDspRecordDraw draw) {
  // Draws belong inside a scene.
  const DspResult result = m_inScene && draw.primitiveCount > 0 ? D3D_OK : D3DERR_INVALIDCALL;
  if (!m_injections->countOnly && result == D3D_OK) {
    // A full copy of the state, so that later setter calls do not change what this draw shows.
    draw.state = m_state;
    m_draws.push_back(std::move(draw));
  }
  return result;
}

// The vertex range is recorded as given and not compared with the bound streams.
DspResult CDspRecordDevice::DrawPrimitive(EDspD3DPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawPrimitive;
  d.type = type;
  d.startVertex = startVertex;
  d.primitiveCount = primitiveCount;
  return Log(EDspRecordOp::DrawPrimitive, RecordDraw(std::move(d)), type, startVertex, primitiveCount);
}

DspResult CDspRecordDevice::DrawIndexedPrimitive(EDspD3DPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                                 uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawIndexedPrimitive;
  d.type = type;
  d.baseVertex = baseVertex;
  d.minIndex = minIndex;
  d.vertexCount = vertexCount;
  d.startIndex = startIndex;
  d.primitiveCount = primitiveCount;
  // Without an index buffer the draw is refused before RecordDraw, so no entry is stored. The log
  // has room for four arguments; baseVertex and minIndex are found only in the recorded draw.
  const DspResult r = m_state.indexBufferId == 0 ? D3DERR_INVALIDCALL : RecordDraw(std::move(d));
  return Log(EDspRecordOp::DrawIndexedPrimitive, r, type, startIndex, primitiveCount, vertexCount);
}

DspResult CDspRecordDevice::DrawPrimitiveUP(EDspD3DPrimitiveType type, uint32_t primitiveCount, const void* data,
                                            uint32_t stride) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawPrimitiveUP;
  d.type = type;
  d.primitiveCount = primitiveCount;
  // The caller's vertices are checked for presence only. Neither their contents nor the pointer is
  // stored, so the memory may go away after the call; the stride is kept in the log alone.
  const DspResult r = data && stride ? RecordDraw(std::move(d)) : D3DERR_INVALIDCALL;
  return Log(EDspRecordOp::DrawPrimitiveUP, r, type, primitiveCount, stride);
}

DspResult CDspRecordDevice::DrawIndexedPrimitiveUP(EDspD3DPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                   uint32_t primitiveCount, const void* indices,
                                                   EDspD3DFormat indexFormat, const void* data, uint32_t stride) {
  SDspRecordDraw d;
  d.op = EDspRecordOp::DrawIndexedPrimitiveUP;
  d.type = type;
  d.minIndex = minIndex;
  d.vertexCount = vertexCount;
  d.primitiveCount = primitiveCount;
  // Both pointers, a stride and a real index format are needed. This draw brings its own indices,
  // so the bound index buffer is not looked at.
  const bool ok = indices && data && stride && (indexFormat == D3DFMT_INDEX16 || indexFormat == D3DFMT_INDEX32);
  return Log(EDspRecordOp::DrawIndexedPrimitiveUP, ok ? RecordDraw(std::move(d)) : D3DERR_INVALIDCALL, type,
             primitiveCount, vertexCount);
}

// Returns a copy of the raw bytes in the surface's own format and pitch. Null gives an empty
// vector.
std::vector<uint8_t> CDspRecordDevice::ReadSurface(IDspSurface9* surface) const {
  if (!surface) return {};
  return AsSurface(surface)->Image().bytes;
}

std::vector<uint32_t> CDspRecordDevice::ReadBackBufferPixels() const {
  const SImage& image = static_cast<CRecSurface*>(m_backBuffer)->Image();
  std::vector<uint32_t> pixels;
  // Only 4-byte formats fit a vector of 32-bit pixels; for others the result stays empty. The
  // bytes are not converted, so the order of the channels is that of the back buffer's format.
  if (image.BytesPerPixel() != 4) return pixels;
  pixels.resize(static_cast<size_t>(image.width) * image.height);
  // Copies row by row, because the image advances by its pitch while the result is packed with
  // exactly width pixels per row.
  for (uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * image.width,
                image.bytes.data() + static_cast<size_t>(y) * image.pitch, static_cast<size_t>(image.width) * 4);
  }
  return pixels;
}
