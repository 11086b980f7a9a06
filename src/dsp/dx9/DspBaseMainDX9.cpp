/*
 * Runs the Direct3D 9 device: it lists adapters and modes, creates and resets the device, frames
 * the drawing and copies surfaces. The objects that depend on the device sit in slots indexed by
 * `EDspDeviceObject`, and `Walk` runs one phase (create, release, restore, shutdown) over them in
 * a fixed order table. `CreateDevice` picks a mode, settles shader version and colour space and
 * then fills the slots. A frame lies between `BeginFrame`, which also notices a lost device and
 * resets it, and `EndFrame`, which presents. `m_presentParameters` is the shared record of
 * back-buffer size and format, so it has to be filled before a create or reset.
 */
#include "dsp/dx9/DspBaseMainDX9.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/DbgLogger.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspMaterialHandler.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/dx9/DspBufferDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/dx9/DspPostEffect.h"
#include "dsp/dx9/DspShadersDX9.h"
#include "dsp/dx9/DspViewDX9.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspTexture.h"
#include "platform/MessageBox.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/window/Window.h"

// The constructor points this at the newest display main, and `Shutdown` clears it only when it
// still points at the one going down.
CDspBaseMainDX9* CDspBaseMainDX9::s_instance = nullptr;

namespace {

// Shader tables made so far in the process (see GetDeclarationGeneration).
uint64_t g_declarationGenerations = 0;

constexpr const char* kModule = "Create Device";
// The position of a code here is also its index in an adapter's `m_modes`: `EnumerateModes` fills
// by it and `GetModes` reads by it, so both change with this array.
constexpr uint32_t kDisplayCodes[2] = {kDspPfX8R8G8B8, kDspPfR5G6B5};
// Depth formats in the order they are preferred.
constexpr uint32_t kDepthCodes[] = {kDspPfD32, kDspPfD24X8, kDspPfD24S8, kDspPfD24X4S4, kDspPfD16};

// A static empty list, so that the functions returning a reference have something to refer to when
// the adapter or format is unknown.
const std::vector<SDspDisplayMode>& EmptyModes() {
  static const std::vector<SDspDisplayMode> kEmpty;
  return kEmpty;
}

// The values go to a printf-style format unchecked, so their types must match it: strings are
// passed with `c_str()`, and narrow integers arrive promoted to int.
void LogInfo(const char* format, auto... values) {
  CDbgLogger::Instance()->LogFormatted(kLogInfo, kModule, format, values...);
}

// The shader table: made anew with every device, told of a reset device.
class CShaderTableSlot final : public IDspDeviceObjectSlot {
 public:
  void Create(CDspBaseMainDX9& main) override {
    // Emptied first: a plain assignment would build the new table while the old one still exists,
    // and destroy the old one only afterwards. The other slots that own an object do the same.
    m_table.reset();
    m_table = std::make_unique<CDspShadersDX9>(main.GetDevice(), CDspBaseMainDX9::kShaderCapacity,
                                               CDspBaseMainDX9::kDeclarationCapacity);
  }
  void Restore(CDspBaseMainDX9& main) override {
    // Direct3D 9 shaders live through a reset, so the table is kept along with the handles it gave
    // out, and is only handed the device again.
    if (m_table) m_table->SetDevice(main.GetDevice());
  }
  void Shutdown(CDspBaseMainDX9&) override { m_table.reset(); }

 private:
  std::unique_ptr<CDspShadersDX9> m_table;
};

// The buffer manager: its default-pool buffers go before a reset and come back after it.
class CBufferManagerSlot final : public IDspDeviceObjectSlot {
 public:
  void Create(CDspBaseMainDX9& main) override {
    m_buffers.reset();
    m_buffers = std::make_unique<CDspBufferDX9>(main.GetDevice());
  }
  // Direct3D 9 refuses a reset while default-pool resources are alive, hence the Release phase
  // before it. The manager itself stays, and `Restore` refills it.
  void Release(CDspBaseMainDX9&) override {
    if (m_buffers) m_buffers->ReleaseDeviceBuffers();
  }
  void Restore(CDspBaseMainDX9& main) override {
    if (m_buffers) m_buffers->RestoreDeviceBuffers(main.GetDevice());
  }
  void Shutdown(CDspBaseMainDX9&) override { m_buffers.reset(); }

 private:
  std::unique_ptr<CDspBufferDX9> m_buffers;
};

// The render-state cache: one per device, reset at every frame begin.
class CRenderStateSlot final : public IDspDeviceObjectSlot {
 public:
  void Create(CDspBaseMainDX9& main) override {
    m_state.reset();
    // Reads both stage counts from the display main, so `CreateDevice` has to set them before it
    // walks the create order.
    m_state = std::make_unique<CDspRenderStateDX9>(main.GetTotalStageCount(), main.GetFirstRunStageCount());
  }
  void Shutdown(CDspBaseMainDX9&) override { m_state.reset(); }

 private:
  std::unique_ptr<CDspRenderStateDX9> m_state;
};

// The texture manager: default-pool and system-memory textures go before a
// reset and come back after it under the same handles.
class CTextureManagerSlot final : public IDspDeviceObjectSlot {
 public:
  void Create(CDspBaseMainDX9& main) override {
    CDspBaseTexturesDX9::DestroyManager();
    CDspBaseTexturesDX9::CreateManager(main.GetDevice(), CDspBaseTexturesDX9::kCapacity);
  }
  void Release(CDspBaseMainDX9&) override {
    // The manager is reached through its static pointer and may not exist, for instance after a
    // shutdown, so each use checks it.
    if (CDspBaseTexturesDX9* m = CDspBaseTexturesDX9::Get()) m->OnLostDevice();
  }
  void Restore(CDspBaseMainDX9& main) override {
    if (CDspBaseTexturesDX9* m = CDspBaseTexturesDX9::Get()) m->OnResetDevice(main.GetDevice());
  }
  void Shutdown(CDspBaseMainDX9&) override { CDspBaseTexturesDX9::DestroyManager(); }
};

// The views follow a reset (a back-buffer view takes the new size) and go
// with the display main.
class CViewsSlot final : public IDspDeviceObjectSlot {
 public:
  void Restore(CDspBaseMainDX9& main) override {
    auto& views = main.GetViews();
    // The cast relies on the table holding only `CDspViewDX9` objects, which is what `CreateView`
    // and `CreateViewRect` put there.
    for (CDspView** v = views.First(); v; v = views.Next()) static_cast<CDspViewDX9*>(*v)->OnDeviceReset();
  }
  void Shutdown(CDspBaseMainDX9& main) override {
    // The active list holds plain pointers to the same views, so it is emptied before they are
    // deleted.
    main.GetActiveViews().clear();
    auto& views = main.GetViews();
    for (CDspView** v = views.First(); v; v = views.Next()) {
      // The pointer is copied out and its place in the table freed before the delete, so the table
      // does not hold a dead view while the destructor runs.
      CDspView* view = *v;
      views.Remove(views.GetCursor());
      delete view;
    }
  }
};

// The dynamic mesh every stream mesh appends to: made with the device (after
// the buffer manager), gone with the display main.
class CDynamicMeshSlot final : public IDspDeviceObjectSlot {
 public:
  void Create(CDspBaseMainDX9&) override {
    m_mesh.reset();
    m_mesh = std::make_unique<CDspDynamicMesh>(CDspDynamicMesh::kSharedVertexBytes, CDspDynamicMesh::kSharedIndexBytes);
    // The shared pointer does not own the mesh; this slot does. The mesh is in neither the release
    // nor the restore order, so a reset passes it by.
    CDspDynamicMesh::SetShared(m_mesh.get());
  }
  void Shutdown(CDspBaseMainDX9&) override { m_mesh.reset(); }

 private:
  std::unique_ptr<CDspDynamicMesh> m_mesh;
};

// The glow's chain goes before a reset (its targets live in the default
// pool and the texture manager does not make them again) and comes back after.
class CAccumulationTargetsSlot final : public IDspDeviceObjectSlot {
 public:
  void Create(CDspBaseMainDX9& main) override { main.CreateAccumulationTargets(); }
  void Release(CDspBaseMainDX9& main) override { main.ReleaseAccumulationTargets(); }
  void Restore(CDspBaseMainDX9& main) override { main.CreateAccumulationTargets(); }
  void Shutdown(CDspBaseMainDX9& main) override { main.ReleaseAccumulationTargets(); }
};

// The depth surface lives in the default pool, so it goes before a reset. It comes back sized by
// the present parameters of that reset, which may differ from the earlier ones.
class CDepthSurfaceSlot final : public IDspDeviceObjectSlot {
 public:
  void Create(CDspBaseMainDX9& main) override { main.CreateDepthSurface(); }
  void Release(CDspBaseMainDX9& main) override { main.ReleaseDepthSurface(); }
  void Restore(CDspBaseMainDX9& main) override { main.CreateDepthSurface(); }
  void Shutdown(CDspBaseMainDX9& main) override { main.ReleaseDepthSurface(); }
};

// The registered material handlers make their own device objects after a
// reset, and go with the display main.
class CHandlersSlot final : public IDspDeviceObjectSlot {
 public:
  void Restore(CDspBaseMainDX9& main) override {
    auto& handlers = main.GetHandlers();
    // Runs late in the restore order, after textures, shader table and buffers are back, so a
    // handler can make its objects from them.
    for (CDspMaterialHandler** h = handlers.First(); h; h = handlers.Next()) (*h)->CreateResources();
  }
  void Shutdown(CDspBaseMainDX9& main) override {
    auto& handlers = main.GetHandlers();
    for (CDspMaterialHandler** h = handlers.First(); h; h = handlers.Next()) {
      // The handler is taken out of the table before it is detached and destroyed. The local copy
      // is needed because the table's place is gone after `Remove`.
      CDspMaterialHandler* handler = *h;
      handlers.Remove(handlers.GetCursor());
      handler->DetachFromDisplay();
      handler->DestroyInstance();
    }
  }
};

// The post-effect files are read with the device and again after every
// reset, and go before a reset as the effects they stand in for do.
class CPostEffectsSlot final : public IDspDeviceObjectSlot {
 public:
  // Not part of the create order: `CreateDevice` calls this phase by itself, after the settings
  // have been applied.
  void Create(CDspBaseMainDX9& main) override { main.LoadPostEffects(); }
  void Release(CDspBaseMainDX9& main) override { main.DestroyPostEffects(); }
  void Restore(CDspBaseMainDX9& main) override { main.LoadPostEffects(); }
  void Shutdown(CDspBaseMainDX9& main) override { main.DestroyPostEffects(); }
};

using O = EDspDeviceObject;
// Device creation, before the settings.
constexpr O kCreateOrder[] = {O::RenderState,  O::ShaderTable,         O::TextureManager, O::BufferManager,
                              O::DepthSurface, O::AccumulationTargets, O::DynamicMesh};
// Post effects are missing here because `ResetWithParameters` releases them with a separate call
// right after this walk. A new object with default-pool resources needs a place in this list and
// in the restore order.
constexpr O kReleaseOrder[] = {O::BufferManager, O::TextureManager, O::AccumulationTargets, O::DepthSurface};
// Depth surface and targets come first, and views follow the texture manager because a view may
// draw into a texture. Handlers and post effects come last, as they build on the rest. The
// render-state cache is not listed, since `BeginFrame` resets it anyway.
constexpr O kRestoreOrder[] = {O::DepthSurface, O::AccumulationTargets, O::TextureManager, O::ShaderTable,
                               O::Views,        O::BufferManager,       O::Handlers,       O::PostEffects};
// Users go before what they use: post effects, handlers and views before the texture manager and
// the shader table, and the dynamic mesh before the buffer manager.
constexpr O kShutdownOrder[] = {O::PostEffects,    O::AccumulationTargets, O::DepthSurface,
                                O::DynamicMesh,    O::Handlers,            O::Views,
                                O::TextureManager, O::ShaderTable,         O::BufferManager,
                                O::RenderState};

}  // namespace

const char* DspDeviceObjectName(EDspDeviceObject object) {
  static constexpr const char* kNames[] = {"RenderState",         "ShaderTable", "TextureManager", "BufferManager",
                                           "DepthSurface",        "AccumulationTargets", "DynamicMesh",
                                           "PostEffects",         "Views",       "Handlers"};
  // The enum value indexes the names directly, so their order must follow the enum. A value past
  // the count gives "?" instead of reading outside the array.
  const auto i = static_cast<uint32_t>(object);
  return i < kDspDeviceObjectCount ? kNames[i] : "?";
}

// ---------------------------------------------------------------------------
// Adapters

CDspAdapterDX9::CDspAdapterDX9(uint32_t ordinal, const SDspAdapterIdentifier9& identifier)
    : m_ordinal(ordinal), m_identifier(identifier) {
  m_info.vendorId = identifier.vendorId;
  m_info.deviceId = identifier.deviceId;
  m_info.subsystemId = identifier.subSysId;
  m_info.deviceName = identifier.deviceName;
  m_info.description = identifier.description;
  m_info.driverName = identifier.driver;
  m_info.driverVersion = SBaseVersion::FromU64(identifier.driverVersion);
}

// Lists the modes of both display formats and finds a depth format for each. It may run again for
// the same adapter: `assign` replaces the old entries, which ends the life of pointers that
// `FindMode` returned earlier.
void CDspAdapterDX9::EnumerateModes(IDspDirect3D9* d3d) {
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t code = kDisplayCodes[k];
    const EDspD3DFormat format = DspPixelFormatToD3D(code);
    std::vector<SDspDisplayMode>& list = m_modes[k];
    list.assign(d3d->GetAdapterModeCount(m_ordinal, format), SDspDisplayMode{});
    for (uint32_t i = 0; i < list.size(); ++i) {
      SDspD3DDisplayMode mode;
      d3d->EnumAdapterModes(m_ordinal, format, i, &mode);
      SDspDisplayMode& m = list[i];
      m.width = mode.width;
      m.height = mode.height;
      m.refreshRate = mode.refreshRate;
      m.bitsPerPixel = DspPixelFormatBits(code);
      // Stays 0 when none of the depth formats passes both tests.
      m.depthStencilFormat = 0;
      for (uint32_t depth : kDepthCodes) {
        const EDspD3DFormat d = DspPixelFormatToD3D(depth);
        // The first depth format that exists as a depth surface and also fits the display format
        // wins. If D32 fails and D24X8 passes, D24X8 is stored and the remaining ones are not
        // asked.
        if (DspSucceeded(d3d->CheckDeviceFormat(m_ordinal, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL,
                                                D3DRTYPE_SURFACE, d)) &&
            DspSucceeded(d3d->CheckDepthStencilMatch(m_ordinal, D3DDEVTYPE_HAL, format, format, d))) {
          m.depthStencilFormat = depth;
          break;
        }
      }
    }
  }
}

const std::vector<SDspDisplayMode>& CDspAdapterDX9::GetModes(uint32_t formatCode) const {
  if (formatCode == kDisplayCodes[0]) return m_modes[0];
  if (formatCode == kDisplayCodes[1]) return m_modes[1];
  return EmptyModes();
}

// Finds the highest refresh rate for an exact size, not above `limit` (0: no limit). With 60, 75
// and 85 Hz listed and a limit of 75, 85 is skipped and 75 wins with score -75 against -60. Of
// equal rates the first listed stays. The result points into the adapter's list and lasts until
// the next `EnumerateModes`; null means no match.
const SDspDisplayMode* CDspAdapterDX9::FindMode(uint32_t formatCode, uint32_t width, uint32_t height,
                                                uint32_t limit) const {
  if (formatCode != kDisplayCodes[0] && formatCode != kDisplayCodes[1]) return nullptr;
  const SDspDisplayMode* best = nullptr;
  int64_t bestScore = std::numeric_limits<int64_t>::max();
  for (const SDspDisplayMode& m : GetModes(formatCode)) {
    if (m.width != width || m.height != height) continue;
    // A mode over the limit never wins.
    if (limit != 0 && m.refreshRate > limit) continue;
    // Widened to a signed type before the minus sign: negating the unsigned rate would wrap, 60
    // becoming 4294967236.
    const int64_t score = -static_cast<int64_t>(m.refreshRate);
    if (score < bestScore) {
      bestScore = score;
      best = &m;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

CDspBaseMainDX9::CDspBaseMainDX9(plat::CWindow* window, uint32_t shaderVersionLimit, IDspDirect3D9* d3d)
    : CDspBaseMain(shaderVersionLimit), m_window(window), m_d3d(d3d) {
  s_instance = this;
  if (!SDspFrameStats::Get()) SDspFrameStats::Create();
  // Each slot first gets a plain base object, so `Walk` never calls through a null pointer, even
  // for an object that has no slot class of its own.
  for (auto& slot : m_slots) slot = std::make_unique<IDspDeviceObjectSlot>();
  m_slots[static_cast<uint32_t>(O::RenderState)] = std::make_unique<CRenderStateSlot>();
  m_slots[static_cast<uint32_t>(O::ShaderTable)] = std::make_unique<CShaderTableSlot>();
  m_slots[static_cast<uint32_t>(O::TextureManager)] = std::make_unique<CTextureManagerSlot>();
  m_slots[static_cast<uint32_t>(O::BufferManager)] = std::make_unique<CBufferManagerSlot>();
  m_slots[static_cast<uint32_t>(O::DepthSurface)] = std::make_unique<CDepthSurfaceSlot>();
  m_slots[static_cast<uint32_t>(O::AccumulationTargets)] = std::make_unique<CAccumulationTargetsSlot>();
  m_slots[static_cast<uint32_t>(O::Handlers)] = std::make_unique<CHandlersSlot>();
  m_slots[static_cast<uint32_t>(O::Views)] = std::make_unique<CViewsSlot>();
  m_slots[static_cast<uint32_t>(O::DynamicMesh)] = std::make_unique<CDynamicMeshSlot>();
  m_slots[static_cast<uint32_t>(O::PostEffects)] = std::make_unique<CPostEffectsSlot>();
  // Without Direct3D the adapter list stays empty, and `CreateDevice` returns false.
  if (!m_d3d) return;
  // Takes a reference of its own, which `Shutdown` gives back; the caller keeps and releases its
  // own.
  m_d3d->AddRef();
  const uint32_t count = m_d3d->GetAdapterCount();
  for (uint32_t i = 0; i < count; ++i) {
    SDspAdapterIdentifier9 identifier;
    m_d3d->GetAdapterIdentifier(i, 0, &identifier);
    // The list position equals the Direct3D ordinal, so `m_adapter` serves both as index into
    // `m_adapters` and as the adapter number in Direct3D calls.
    auto adapter = std::make_unique<CDspAdapterDX9>(i, identifier);
    adapter->EnumerateModes(m_d3d);
    m_adapters.push_back(std::move(adapter));
  }
}

CDspBaseMainDX9::~CDspBaseMainDX9() { Shutdown(); }

uint32_t CDspBaseMainDX9::GetBackBufferFormatCode() const {
  // A 32-bit display gets a back buffer with alpha, which the X8 display format does not store.
  // The 16-bit format is used as it is.
  return m_formatCode == kDspPfX8R8G8B8 ? kDspPfA8R8G8B8 : m_formatCode;
}

void CDspBaseMainDX9::Shutdown() {
  // Their programs go back to the shader table before it goes.
  DestroyPostEffects();
  // The slots are shut down while the device still exists; the device is released after them, and
  // the Direct3D object that made it last.
  Walk(kShutdownOrder, std::size(kShutdownOrder), &IDspDeviceObjectSlot::Shutdown);
  m_adapters.clear();
  DspSafeRelease(m_device);
  DspSafeRelease(m_d3d);
  m_deviceValid = 0;
  SDspFrameStats::Destroy();
  if (s_instance == this) s_instance = nullptr;
}

// Swaps the object behind one slot and returns the former one, whose ownership passes to the
// caller. No phase is run on either, so a slot put in after device creation has not seen `Create`.
// A null slot is replaced by a plain base object.
std::unique_ptr<IDspDeviceObjectSlot> CDspBaseMainDX9::ReplaceDeviceObjectSlot(
    EDspDeviceObject object, std::unique_ptr<IDspDeviceObjectSlot> slot) {
  const auto i = static_cast<uint32_t>(object);
  // For an unknown object the caller gets its own slot back and nothing changes.
  if (i >= kDspDeviceObjectCount) return slot;
  if (!slot) slot = std::make_unique<IDspDeviceObjectSlot>();
  m_slots[i].swap(slot);
  return slot;
}

void CDspBaseMainDX9::Walk(const EDspDeviceObject* order, size_t count,
                           void (IDspDeviceObjectSlot::*phase)(CDspBaseMainDX9&)) {
  // The call through the member pointer is still virtual, so the override of each slot runs. The
  // order entries are not checked against the count; they come from the constant tables above.
  for (size_t i = 0; i < count; ++i) (m_slots[static_cast<uint32_t>(order[i])].get()->*phase)(*this);
}

void CDspBaseMainDX9::ReportError(DspResult result, const char* operation) {
  char text[2000];
  // Text beyond the buffer is cut off, never written past it. Despite the word "Fatal" the
  // function returns, and the caller decides how to go on.
  std::snprintf(text, sizeof text, "(%s) '%s'\n", DspResultName(result), operation);
  CDbgLogger::Instance()->Log(kLogError, "Fatal DX9 Error", text);
  plat::ShowMessageBox(text, "Fatal DX9 Error", plat::EMessageBoxButtons::Ok, plat::EMessageBoxIcon::Error);
}

// ---------------------------------------------------------------------------
// Adapters and modes

uint32_t CDspBaseMainDX9::GetAdapterCount() { return static_cast<uint32_t>(m_adapters.size()); }

const SDspAdapterInfo& CDspBaseMainDX9::GetAdapterInfo(uint32_t adapter) {
  // Past the count an empty record, never memory outside the list.
  static const SDspAdapterInfo kNone;
  return adapter < m_adapters.size() ? m_adapters[adapter]->GetInfo() : kNone;
}

const std::vector<SDspDisplayMode>& CDspBaseMainDX9::GetDisplayModes(int32_t adapter, uint32_t formatCode) {
  // -1 stands for the selected adapter; any other negative number gives the empty list.
  const uint32_t index = adapter == -1 ? m_adapter : static_cast<uint32_t>(adapter);
  if (adapter < -1 || index >= m_adapters.size()) return EmptyModes();
  return m_adapters[index]->GetModes(formatCode);
}

const std::string& CDspBaseMainDX9::GetAdapterDescription(std::string& out, uint32_t adapter) {
  out = adapter < m_adapters.size() ? m_adapters[adapter]->GetIdentifier().description : "<Invalid adapter>";
  return out;
}

int32_t CDspBaseMainDX9::SelectAdapter(uint32_t adapter) {
  if (adapter >= m_adapters.size()) return 0;
  // Lists the modes afresh, so that the search in `CreateDevice` sees what the adapter offers now.
  // The current format, size and window state carry over. After a windowed device the stored
  // refresh rate is 0, which asks for the highest rate.
  m_adapters[adapter]->EnumerateModes(m_d3d);
  m_adapter = adapter;
  CreateDevice(m_formatCode, m_mode.width, m_mode.height, m_mode.refreshRate, m_fullscreen);
  return 0;
}

uint32_t CDspBaseMainDX9::FindRefreshRate(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t limit) {
  if (m_adapter >= m_adapters.size()) return 0;
  const SDspDisplayMode* mode = m_adapters[m_adapter]->FindMode(formatCode, width, height, limit);
  // 0 means that no adapter is selected or no mode fits.
  return mode ? mode->refreshRate : 0;
}

// ---------------------------------------------------------------------------
// Device creation

void CDspBaseMainDX9::FillPresentParameters(bool fullscreen) {
  SDspPresentParameters9& p = m_presentParameters;
  // Starts from defaults, so nothing of an earlier mode stays behind. The members read below
  // (`m_mode`, `m_formatCode`) must already hold the wanted mode.
  p = SDspPresentParameters9{};
  if (fullscreen) {
    p.backBufferWidth = m_mode.width;
    p.backBufferHeight = m_mode.height;
  } else {
    // A window's back buffer follows its client area. A minimised window can have an empty one,
    // and Direct3D 9 reads a size of 0 as a request to choose the size itself, so each side is at
    // least 1.
    const plat::SRect client = m_window ? m_window->GetClientRect() : plat::SRect{0, 0, 1, 1};
    p.backBufferWidth = static_cast<uint32_t>(std::max(client.Width(), 1));
    p.backBufferHeight = static_cast<uint32_t>(std::max(client.Height(), 1));
  }
  p.backBufferFormat = DspPixelFormatToD3D(GetBackBufferFormatCode());
  p.backBufferCount = 1;
  // With this swap effect the back buffer's contents are undefined after a present, so anything
  // read from it has to be read before `EndFrame`.
  p.swapEffect = D3DSWAPEFFECT_DISCARD;
  p.deviceWindow = m_window ? m_window->GetNativeHandle() : nullptr;
  p.windowed = !fullscreen;
  // The depth surface is made by `CreateDepthSurface` and bound in `BeginFrame`, not by Direct3D.
  p.enableAutoDepthStencil = false;
  p.autoDepthStencilFormat = DspPixelFormatToD3D(m_mode.depthStencilFormat);
  // Direct3D 9 demands 0 for a windowed device; in fullscreen 0 means the default rate.
  p.fullScreenRefreshRateInHz = fullscreen ? m_mode.refreshRate : 0;
  // Presents at once, without waiting for the vertical retrace.
  p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  // The multiplication sign as UTF-8.
  LogInfo("Switch to display parameters: %d \xC3\x97 %d @ %d Hz, %s.", static_cast<int>(p.backBufferWidth),
          static_cast<int>(p.backBufferHeight), static_cast<int>(p.fullScreenRefreshRateInHz),
          fullscreen ? "fullscreen" : "windowed");
}

void CDspBaseMainDX9::ReleaseDevice() {
  DspSafeRelease(m_device);
  m_deviceValid = 0;
}

bool CDspBaseMainDX9::CreateDeviceAnyRefresh(uint32_t formatCode, uint32_t width, uint32_t height,
                                             uint32_t fullscreen) {
  // The 0 is the refresh limit, meaning none.
  return CreateDevice(formatCode, width, height, 0, fullscreen);
}

// Replaces the device by one for the best matching mode. If no mode matches it returns false
// before touching anything, and the old device goes on working. Past that point the old device is
// gone, and a failure leaves no device at all.
bool CDspBaseMainDX9::CreateDevice(uint32_t formatCode, uint32_t width, uint32_t height, uint32_t refreshLimit,
                                   uint32_t fullscreen) {
  if (!m_d3d || m_adapter >= m_adapters.size()) return false;
  const SDspDisplayMode* mode = m_adapters[m_adapter]->FindMode(formatCode, width, height, refreshLimit);
  if (!mode) return false;
  // A copy, because `mode` points into the adapter's own list and the stored mode is changed below
  // for a window.
  const SDspDisplayMode found = *mode;
  // Their programs go back to the shader table that made them, before the
  // device's new table replaces it.
  DestroyPostEffects();
  ReleaseDevice();

  const uint32_t previousCode = m_formatCode;
  m_mode = found;
  m_fullscreen = fullscreen ? 1 : 0;
  m_formatCode = formatCode;
  m_deviceValid = 1;
  // A window runs at the desktop's rate, so the one found does not apply.
  if (!m_fullscreen) m_mode.refreshRate = 0;
  FillPresentParameters(m_fullscreen != 0);

  // A pure device does not answer queries for most of its states, so code that needs a current
  // state must remember it on its own side.
  const DspResult r = m_d3d->CreateDevice(m_adapter, D3DDEVTYPE_HAL, m_presentParameters.deviceWindow,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                                          &m_presentParameters, &m_device);
  if (DspFailed(r)) {
    m_device = nullptr;
    m_deviceValid = 0;
    ReportError(r, "Create D3D Device");
    return false;
  }

  const SDspAdapterIdentifier9& id = m_adapters[m_adapter]->GetIdentifier();
  LogInfo("Vendor ID = 0x%x", id.vendorId);
  LogInfo("Device ID = 0x%x", id.deviceId);
  LogInfo("Subsystem ID = 0x%x", id.subSysId);
  LogInfo("Device name = %s", id.deviceName.c_str());
  LogInfo("Device description = %s", id.description.c_str());
  // The version packs four 16-bit parts, the highest first: 0x0006000E000A1234 is logged as
  // 6.14.10.4660.
  LogInfo("Driver version = %d.%d.%d.%d", static_cast<int>((id.driverVersion >> 48) & 0xFFFF),
          static_cast<int>((id.driverVersion >> 32) & 0xFFFF), static_cast<int>((id.driverVersion >> 16) & 0xFFFF),
          static_cast<int>(id.driverVersion & 0xFFFF));
  LogInfo("Driver description = %s", id.driver.c_str());

  m_device->GetDeviceCaps(&m_caps);
  // The upper half of the caps value is a shader type tag; the lower half holds major and minor
  // version, so 0xFFFE0300 becomes 0x300.
  m_vertexShaderVersion = static_cast<uint16_t>(m_caps.vertexShaderVersion & 0xFFFF);
  m_pixelShaderVersion = static_cast<uint16_t>(m_caps.pixelShaderVersion & 0xFFFF);
  m_textureShaderVersion = 0x101;
  LogInfo("Vertex shader = 0x%x; Pixel shader = 0x%x.", m_vertexShaderVersion, m_pixelShaderVersion);
  // Shader 1.1 is the least accepted. The device exists already at this point, so it is released
  // again.
  if (m_vertexShaderVersion < 0x101 || m_pixelShaderVersion < 0x101) {
    CDbgLogger::Instance()->LogFormatted(kLogError, kModule, "Insufficient shader support.");
    ReleaseDevice();
    return false;
  }

  // The limit, then the sRGB test; a failed test limits to 1.4 and starts over.
  static constexpr std::pair<uint32_t, uint32_t> kSrgbTests[] = {
      {D3DUSAGE_QUERY_SRGBWRITE, D3DFMT_A8R8G8B8}, {D3DUSAGE_QUERY_SRGBWRITE, D3DFMT_X8R8G8B8},
      {D3DUSAGE_QUERY_SRGBREAD, D3DFMT_A8R8G8B8},  {D3DUSAGE_QUERY_SRGBREAD, D3DFMT_X8R8G8B8},
      {D3DUSAGE_QUERY_SRGBREAD, D3DFMT_DXT1},      {D3DUSAGE_QUERY_SRGBREAD, D3DFMT_DXT3},
      {D3DUSAGE_QUERY_SRGBREAD, D3DFMT_DXT5}};
  uint32_t limit = m_shaderVersionLimit;
  m_colorSpace = kDspColorSpaceGamma;
  // Runs at most twice. For example, with pixel shader 0x300, no limit and a failed DXT1 test, the
  // colour space returns to gamma and the limit becomes 0x104. The second round cuts both shader
  // versions to 0x104 and leaves before any test. A caller's limit below 0x104 is kept by the
  // `min`.
  for (bool again = true; again;) {
    again = false;
    if (limit != 0) {
      LogInfo("Shader version has been limited to 0x%x.", limit);
      m_vertexShaderVersion = static_cast<uint16_t>(std::min<uint32_t>(m_vertexShaderVersion, limit));
      m_pixelShaderVersion = static_cast<uint16_t>(std::min<uint32_t>(m_pixelShaderVersion, limit));
    }
    // Below 2.0 no sRGB test is made, and the colour space stays at the gamma value set before the
    // loop.
    if (m_pixelShaderVersion < 0x200) break;
    m_colorSpace = kDspColorSpaceLinear;
    for (const auto& [usage, format] : kSrgbTests) {
      const bool pass = DspSucceeded(m_d3d->CheckDeviceFormat(m_adapter, D3DDEVTYPE_HAL,
                                                              DspPixelFormatToD3D(previousCode), usage,
                                                              D3DRTYPE_TEXTURE, static_cast<EDspD3DFormat>(format)));
      LogInfo("Testing sRGB support for display format 0x%x, %s.", format, pass ? "pass" : "fail");
      if (!pass) {
        m_colorSpace = kDspColorSpaceGamma;
        limit = limit != 0 ? std::min<uint32_t>(limit, 0x104) : 0x104;
        again = true;
        break;
      }
    }
  }
  LogInfo("Engine color space is %s.", m_colorSpace == kDspColorSpaceLinear ? "linear" : "RGB");

  // From pixel shader 2.0 on there are 16 samplers whatever the blend-stage caps say; below that
  // the caps count. Caps of 8 with shader 3.0 give 16 total stages and 8 first-run stages.
  m_totalStages = std::min<uint32_t>(m_pixelShaderVersion >= 0x200 ? 16 : m_caps.maxTextureBlendStages, 16);
  m_firstRunStages = std::min<uint32_t>(m_caps.maxTextureBlendStages, 16);
  // The shader table is made anew: handles of the old one mean nothing now.
  m_declarationCache.clear();
  // The counter belongs to the process, not to this object, so no two shader tables share a
  // number, even across display mains. A holder of a declaration handle can tell by it that the
  // handle is out of date.
  m_declarationGeneration = ++g_declarationGenerations;
  m_screenQuadDeclaration = -1;
  // Comes after the shader versions and stage counts are final, since slots read them while
  // creating.
  Walk(kCreateOrder, std::size(kCreateOrder), &IDspDeviceObjectSlot::Create);

  // Judged by the version after the limit and the sRGB tests, so shader 3.0 hardware that failed a
  // test takes the smaller set too.
  if (m_pixelShaderVersion < 0x200) {
    m_supported = SDspSettings{0x0193, 0.0f, 2, 3, 0};
  } else {
    m_supported = SDspSettings{0x03BF, 0.0f, 8, 2, 2};
  }
  m_featureLimits = SDspFeatureLimits{m_supported.features, m_pixelShaderVersion, m_supported.qualityLevel,
                                      static_cast<uint32_t>(m_supported.shadowFilterMode),
                                      static_cast<uint32_t>(m_supported.waterQuality)};
  SDspSettings request;
  // Keeps the enabled features, switches bits 0 to 6 on and bits 10 and 11 off: 0xC80 becomes
  // 0xCFF and then 0x0FF.
  request.features = (m_enabled.features | 0x7F) & ~0xC00u;
  request.textureDetailBias = 0.0f;
  request.qualityLevel = 8;
  request.shadowFilterMode = 2;
  request.waterQuality = 2;
  ApplySettings(request);

  if (m_fullscreen) ClipCursor(0, 0, static_cast<int32_t>(m_mode.width), static_cast<int32_t>(m_mode.height), false);
  // Called apart from the create order because the settings have to be applied first.
  m_slots[static_cast<uint32_t>(O::PostEffects)]->Create(*this);
  m_resetFailureReported = false;
  return true;
}

void CDspBaseMainDX9::CreateDepthSurface() {
  // Releases a surface that is still held, so a repeated call does not leak it.
  ReleaseDepthSurface();
  if (!m_device) return;
  // Direct3D 9 wants the depth surface at least as large as the colour target. With a minimum of
  // 1024 on each side it also serves targets of up to 1024 by 1024: an 800 by 600 back buffer gets
  // 1024 by 1024, a 1280 by 800 one gets 1280 by 1024. The `true` lets the driver discard the
  // contents when another depth surface is bound.
  const DspResult r = m_device->CreateDepthStencilSurface(
      std::max(m_presentParameters.backBufferWidth, 1024u), std::max(m_presentParameters.backBufferHeight, 1024u),
      DspPixelFormatToD3D(m_mode.depthStencilFormat), 0, 0, true, &m_depthSurface);
  if (DspFailed(r)) {
    // `BeginFrame` then binds null, which in Direct3D 9 means drawing without depth.
    m_depthSurface = nullptr;
    ReportError(r, "Create global depth stencil surface");
  }
}

void CDspBaseMainDX9::ReleaseDepthSurface() { DspSafeRelease(m_depthSurface); }

// ---------------------------------------------------------------------------
// Gamma, cursor

void CDspBaseMainDX9::SetGamma(float gamma) {
  // Remembered even while there is no device to take the ramp.
  m_gamma = gamma;
  if (!m_device) return;
  SDspGammaRamp9 ramp;
  constexpr double kHalfPi = 1.5707963267948966;
  for (int i = 0; i < 256; ++i) {
    // The half step keeps x strictly between 0 and a quarter turn, so the tangent stays finite at
    // both ends. Gamma 1 gives a straight line, from 128 at i = 0 to 65407 at i = 255. Larger
    // values lift the middle: gamma 2 takes an input of 0.5 to about 0.70. Both ends stay in
    // range, so the result fits 16 bits.
    const double x = (static_cast<double>(i) + 0.5) / 256.0 * kHalfPi;
    const double v = std::atan(static_cast<double>(gamma) * std::tan(x)) / kHalfPi * 65535.0 + 0.5;
    const auto entry = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
  }
  m_device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

void CDspBaseMainDX9::SetCursorImageByHandle(const int32_t& textureHandle, int32_t hotX, int32_t hotY) {
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  // `GetSurface` hands over a reference, which is given back on both ways out of this function,
  // also when only the device is missing.
  IDspSurface9* image = textures ? textures->GetSurface(textureHandle, 0, 0) : nullptr;
  if (!m_device || !image) {
    DspSafeRelease(image);
    return;
  }
  m_device->SetCursorProperties(static_cast<uint32_t>(hotX), static_cast<uint32_t>(hotY), image);
  image->Release();
}

void CDspBaseMainDX9::SetCursorImage(CDspTexture* texture, int32_t hotX, int32_t hotY) {
  if (texture) SetCursorImageByHandle(texture->GetHandle(), hotX, hotY);
}

void CDspBaseMainDX9::RestoreCursor() {
  // Puts the remembered state on the device again; `EndFrame` calls this after a present that did
  // not find the device lost.
  if (m_device) m_device->ShowCursor(m_cursorShown);
}

void CDspBaseMainDX9::ShowCursor(bool show) {
  // Stored first, so a choice made without a device is not lost.
  m_cursorShown = show;
  if (m_device) m_device->ShowCursor(show);
}

bool CDspBaseMainDX9::IsCursorShown() { return m_cursorShown; }

void CDspBaseMainDX9::SetCursorPosition(int32_t x, int32_t y) {
  if (m_device) m_device->SetCursorPosition(x, y, D3DCURSOR_IMMEDIATE_UPDATE);
}

// Confines the cursor to a rectangle in client coordinates, or with `whole` to the full screen,
// where a window instead lets the cursor go free. With the window at (200, 100), the rectangle 10,
// 20, 100 by 50 becomes 210, 120 to 310, 170 on the screen.
void CDspBaseMainDX9::ClipCursor(int32_t x, int32_t y, int32_t width, int32_t height, bool whole) {
  if (whole) {
    if (!m_fullscreen) {
      plat::ClipCursor(nullptr);
      return;
    }
    const plat::SRect all{0, 0, static_cast<int32_t>(m_mode.width), static_cast<int32_t>(m_mode.height)};
    plat::ClipCursor(&all);
    return;
  }
  plat::SRect rect{x, y, x + width, y + height};
  if (!m_fullscreen && m_window) {
    // Client to screen: our windows keep their client area at the window's place.
    const plat::SRect window = m_window->GetWindowRect();
    rect = plat::SRect{rect.left + window.left, rect.top + window.top, rect.right + window.left,
                       rect.bottom + window.top};
  }
  plat::ClipCursor(&rect);
}

// ---------------------------------------------------------------------------
// Frames and resets

void CDspBaseMainDX9::ReleaseDeviceResources() {
  Walk(kReleaseOrder, std::size(kReleaseOrder), &IDspDeviceObjectSlot::Release);
}

// Goes through the slot and not straight to `DestroyPostEffects`, so a slot put in by
// `ReplaceDeviceObjectSlot` is honoured.
void CDspBaseMainDX9::ReleasePostEffects() { m_slots[static_cast<uint32_t>(O::PostEffects)]->Release(*this); }

void CDspBaseMainDX9::RestoreDeviceResources() {
  // Counted before the walk, so an object being restored already sees the new number.
  ++m_deviceResets;
  Walk(kRestoreOrder, std::size(kRestoreOrder), &IDspDeviceObjectSlot::Restore);
}

// Resets the existing device to `m_presentParameters`; callers check that there is a device and
// fill the parameters first. After a failure the objects stay released, and the next try releases
// them again, so each Release phase must cope with having nothing left to free.
bool CDspBaseMainDX9::ResetWithParameters(const char* operation, bool clipCursor) {
  ReleaseDeviceResources();
  ReleasePostEffects();
  const DspResult r = m_device->Reset(&m_presentParameters);
  if (DspFailed(r)) {
    // Restoring onto a device that did not reset would fail object by
    // object: the device stays invalid and the next frame tries again.
    m_deviceValid = 0;
    // A failing reset is tried again frame after frame; the flag keeps that to one message box
    // until a reset or a new device succeeds.
    if (!m_resetFailureReported) ReportError(r, operation);
    m_resetFailureReported = true;
    return false;
  }
  m_resetFailureReported = false;
  m_deviceValid = 1;
  if (clipCursor) {
    // Fullscreen keeps the cursor on the screen; a window frees it.
    ClipCursor(0, 0, m_fullscreen ? static_cast<int32_t>(m_mode.width) : 0,
               m_fullscreen ? static_cast<int32_t>(m_mode.height) : 0, !m_fullscreen);
  }
  // Only now, with the device valid and the new size in the parameters, can the size-dependent
  // objects be made.
  RestoreDeviceResources();
  return true;
}

// Opens a frame and returns false when nothing may be drawn; `EndFrame` belongs only to a call
// that returned true. `reset` becomes true only when the device was reset successfully in this
// call, so the caller can renew what it drew into lost surfaces.
bool CDspBaseMainDX9::BeginFrame(bool& reset) {
  reset = false;
  if (!m_device) return false;
  const DspResult state = m_device->TestCooperativeLevel();
  if (state == D3DERR_DEVICELOST) {
    // A lost device cannot be reset yet. Later frames ask again until Direct3D reports that a
    // reset is possible.
    m_deviceValid = 0;
  } else if (state == D3DERR_DEVICENOTRESET) {
    m_deviceValid = 0;
    reset = ResetWithParameters("CDspBaseMainDX9::GetValidDevice:Reset()");
  }
  // Also catches a failed reset from an earlier call, such as a change of window size.
  if (!m_deviceValid) return false;
  if (SDspFrameStats* stats = SDspFrameStats::Get()) stats->BeginFrame();
  // Starts the cache afresh, since a reset returns the device's states to their defaults behind
  // the cache's back.
  if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) state->Reset();
  const DspResult r = m_device->SetDepthStencilSurface(m_depthSurface);
  if (DspFailed(r)) ReportError(r, "SetDepthStencilSurface");
  if (CDspShadersDX9* shaders = CDspShadersDX9::Get()) shaders->ForgetBindings();
  m_device->BeginScene();
  return true;
}

bool CDspBaseMainDX9::EndFrame() {
  CDspBaseMain::EndFrame();
  if (!m_device) return false;
  // The last view may have left a smaller viewport, so the full back buffer is set before the
  // scene ends.
  const SDspViewport9 viewport{0, 0, m_presentParameters.backBufferWidth, m_presentParameters.backBufferHeight,
                               0.0f, 1.0f};
  m_device->SetViewport(&viewport);
  m_device->EndScene();
  // Only a lost device is told to the caller here; the next `BeginFrame` finds out the same and
  // deals with it.
  if (m_device->Present() == D3DERR_DEVICELOST) return false;
  RestoreCursor();
  return true;
}

void CDspBaseMainDX9::ClearDepth() {
  if (!m_device) return;
  // Clears obey the write mask and depth-write states: what is cached goes first.
  if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) state->Commit();
  // 1.0 is the far end of the depth range. The null rectangle means the current viewport, not
  // necessarily the whole surface.
  m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void CDspBaseMainDX9::ClearColor(const float rgb[3], float alpha) {
  if (!m_device) return;
  if (CDspRenderStateDX9* state = CDspRenderStateDX9::Get()) state->Commit();
  // Cuts the fraction off and keeps the low byte, so components should lie in 0 to 1: 0.5 gives
  // 127, while 1.1 gives 280 and wraps to 24. Red 1, green 0.5, blue 0 and alpha 1 pack to
  // 0xFFFF7F00.
  auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)) & 0xFF; };
  const uint32_t color = (byte(alpha) << 24) | (byte(rgb[0]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[2]);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
}

void CDspBaseMainDX9::GetBackBufferSize(uint32_t& width, uint32_t& height) {
  width = m_presentParameters.backBufferWidth;
  height = m_presentParameters.backBufferHeight;
}

// Runs a full-screen step by name. An unknown name returns 0, the same value as a glow that is
// switched off.
int32_t CDspBaseMainDX9::RunPostProcedure(const std::string& name) {
  // Names are compared exactly, case included.
  if (name == "glowProcedure") {
    if (!(m_enabled.features & kGlowFeature)) return 0;
    // The steps work on the same accumulation targets, so their order counts; only the result of
    // the last one is returned.
    AccuLoad();
    AccuBlur();
    AccuSuperposition();
    return AccuReturn(0, kDspBlendOff);
  }
  if (name == "accuLoad") return AccuLoad();
  if (name == "accuBlur") return AccuBlur();
  if (name == "accuSuperposition") return AccuSuperposition();
  if (name == "accuReturn") return AccuReturn(0, kDspBlendOff);
  return 0;
}

void CDspBaseMainDX9::ToggleFullscreen() {
  if (!m_device) return;
  // The new state stands even if the reset fails, because `BeginFrame` tries again with the
  // parameters filled here.
  m_fullscreen = m_fullscreen ? 0 : 1;
  FillPresentParameters(m_fullscreen != 0);
  ResetWithParameters("Reset device", true);
}

void CDspBaseMainDX9::ResizeBackBuffer() {
  // In fullscreen the size comes from the mode, so a change of the window does not matter.
  if (!m_device || m_fullscreen) return;
  FillPresentParameters(false);
  ResetWithParameters("Reset device");
}

void CDspBaseMainDX9::ResetDevice() {
  if (!m_device) return;
  FillPresentParameters(m_fullscreen != 0);
  ResetWithParameters("Reset device");
}

// Knows two classes only: hardware with shader 3.0 also answers 2.
uint32_t CDspBaseMainDX9::GetShaderModel() { return m_pixelShaderVersion < 0x200 ? 1 : 2; }

bool CDspBaseMainDX9::BindShadowmapPixelShader(CDspTexture* mask, float alphaRef) {
  return CDspStdRenderToShadowmapMaterialHandler::Instance()->BindPixelProgram(mask, alphaRef);
}

SDspImage& CDspBaseMainDX9::CaptureBackBuffer(SDspImage& out) {
  // Emptied first, so on any failure the caller gets an image of size 0 and not an old picture.
  out = SDspImage{};
  if (!m_device) return out;
  const EDspD3DFormat format = m_presentParameters.backBufferFormat;
  const uint32_t width = m_presentParameters.backBufferWidth, height = m_presentParameters.backBufferHeight;
  IDspSurface9* backBuffer = nullptr;
  IDspSurface9* copy = nullptr;
  if (DspSucceeded(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
      DspSucceeded(m_device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, &copy)) &&
      DspSucceeded(m_device->GetRenderTargetData(backBuffer, copy))) {
    SDspLockedRect9 locked;
    if (DspSucceeded(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      out.width = width;
      out.height = height;
      out.format = format == D3DFMT_A8R8G8B8   ? kDspPfA8R8G8B8
                   : format == D3DFMT_X8R8G8B8 ? kDspPfX8R8G8B8
                   : format == D3DFMT_R5G6B5   ? kDspPfR5G6B5
                                               : kDspPfA1R5G5B5;
      out.pitch = DspFormatPitch(format, width);
      out.bytes.resize(static_cast<size_t>(out.pitch) * height);
      // Copied row by row because the driver's pitch may be larger than the packed pitch of the
      // output.
      for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(out.bytes.data() + static_cast<size_t>(y) * out.pitch,
                    static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch, out.pitch);
      }
      copy->UnlockRect();
    }
  }
  DspSafeRelease(copy);
  DspSafeRelease(backBuffer);
  return out;
}

// Copies a whole surface into the texture's top level, scaling when the sizes differ. The source
// stays the caller's to release; only the surface fetched here is released. With either side null
// nothing happens. It uses the device unchecked, so callers test it first.
void CDspBaseMainDX9::CopySurfaceTo(IDspSurface9* source, CDspTexture* target, const char* operation) {
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  IDspSurface9* dest = textures && target ? textures->GetSurface(target->GetHandle(), 0, 0) : nullptr;
  if (source && dest) {
    const DspResult r = m_device->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_LINEAR);
    if (DspFailed(r)) ReportError(r, operation);
  }
  DspSafeRelease(dest);
}

void CDspBaseMainDX9::CopyBackBuffer(CDspTexture* target) {
  if (!m_device) return;
  IDspSurface9* backBuffer = nullptr;
  if (DspFailed(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) backBuffer = nullptr;
  CopySurfaceTo(backBuffer, target, "in CDspBaseMainDX9::CopyBackBuffer()");
  DspSafeRelease(backBuffer);
}

void CDspBaseMainDX9::CopyRenderTarget(CDspTexture* target) {
  if (!m_device || m_activeViews.empty()) return;
  // The last entry of the active list is the view being drawn. The surface comes with a reference,
  // released below.
  IDspSurface9* surface = static_cast<CDspViewDX9*>(m_activeViews.back())->GetTargetSurface();
  CopySurfaceTo(surface, target, "in CDspBaseMainDX9::CopyRenderTarget()");
  DspSafeRelease(surface);
}

bool CDspBaseMainDX9::CopyCubeFace(CDspTexture* source, CDspTexture* target, uint32_t face) {
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  if (!m_device || !textures || !source || !target) return false;
  IDspSurface9* from = textures->GetSurface(source->GetHandle(), 0, face);
  IDspSurface9* to = textures->GetSurface(target->GetHandle(), 0, face);
  // Point filtering, since both faces are expected to match in size. A failure is only returned,
  // not reported in a message box.
  const bool copied = from && to && DspSucceeded(m_device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_POINT));
  DspSafeRelease(to);
  DspSafeRelease(from);
  return copied;
}

SDspRect9 DspLetterBox(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight) {
  // An empty picture gives an empty rectangle and avoids the division by zero below.
  if (width == 0 || height == 0) return {};
  // The larger picture that keeps its shape, centred; whole pixels.
  const double scale = std::min(static_cast<double>(targetWidth) / width, static_cast<double>(targetHeight) / height);
  const auto w = static_cast<int32_t>(std::lround(width * scale));
  const auto h = static_cast<int32_t>(std::lround(height * scale));
  const int32_t x = (static_cast<int32_t>(targetWidth) - w) / 2, y = (static_cast<int32_t>(targetHeight) - h) / 2;
  return {x, y, x + w, y + h};
}

// Shows one 32-bit picture as a complete frame of its own, so it must not be called between
// `BeginFrame` and `EndFrame`. `pitch` is the byte distance between rows and must cover at least
// `width` times 4.
bool CDspBaseMainDX9::PresentImage(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height) {
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  if (!m_device || !textures || !bgra || width == 0 || height == 0 || pitch < width * 4) return false;
  bool reset = false;
  if (!BeginFrame(reset)) return false;
  const float black[3] = {0, 0, 0};
  // Blackens the bars that the letter box leaves free, as the old contents of the back buffer are
  // undefined.
  ClearColor(black, 1.0f);
  // The picture goes through a texture of its size, made for this frame:
  // only a video that owns the window shows frames this way.
  bool drawn = false;
  const int32_t texture =
      textures->CreateTexture(kDspPfA8R8G8B8, width, height, kDspTexDynamic | kDspTexSingleLevel, kDspTexture2D);
  SDspLockedRect locked;
  if (texture >= 0 && textures->LockTexture(texture, locked, kDspLockWrite)) {
    // Row by row, since the caller's pitch and the locked pitch can differ.
    for (uint32_t y = 0; y < height; ++y) {
      std::memcpy(locked.data + static_cast<size_t>(y) * locked.pitch, bgra + static_cast<size_t>(y) * pitch,
                  static_cast<size_t>(width) * 4);
    }
    textures->UnlockTexture();
    IDspSurface9* source = textures->GetSurface(texture, 0, 0);
    IDspSurface9* backBuffer = nullptr;
    if (source && DspSucceeded(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
      const SDspRect9 to = DspLetterBox(width, height, m_presentParameters.backBufferWidth,
                                        m_presentParameters.backBufferHeight);
      drawn = DspSucceeded(m_device->StretchRect(source, nullptr, backBuffer, &to, D3DTEXF_LINEAR));
    }
    DspSafeRelease(backBuffer);
    DspSafeRelease(source);
  }
  if (texture >= 0) textures->ReleaseTexture(texture);
  // `EndFrame` stands first on purpose: the other way round, a failed draw would skip it and leave
  // the scene open.
  return EndFrame() && drawn;
}

// Takes ownership of the view. When the table is full the view is deleted and null returned, so
// callers must not use the pointer they passed in.
CDspView* CDspBaseMainDX9::AddView(CDspView* view) {
  const int32_t index = m_views.Add(view);
  if (index < 0) {
    delete view;  // the table is full
    return nullptr;
  }
  static_cast<CDspViewDX9*>(view)->SetIndex(index);
  return view;
}

CDspView* CDspBaseMainDX9::CreateViewRect(const std::string& name, int32_t x, int32_t y, int32_t width,
                                          int32_t height, CDspTexture* target, uint32_t face) {
  auto* view = new CDspViewDX9(name, target, face, true);
  // The caller's y counts from the top.
  view->SetTargetRect(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                      static_cast<uint32_t>(height), target, face);
  return AddView(view);
}

CDspView* CDspBaseMainDX9::CreateView(const std::string& name, CDspTexture* target, uint32_t face) {
  return AddView(new CDspViewDX9(name, target, face, false));
}

// Returns the declaration for up to four streams, each given by its wanted elements and its vertex
// format. Built handles are cached until the next device creation. A failed build is not cached,
// so the same request tries again; `handle` is -1 when the stream count is too high.
bool CDspBaseMainDX9::GetVertexDeclaration(const uint32_t* wanted, const uint32_t* formats, uint32_t streamCount,
                                           int32_t& handle) {
  handle = -1;
  if (streamCount > 4) return false;
  uint32_t key[8] = {};
  for (uint32_t i = 0; i < streamCount; ++i) {
    // Wanted values fill places 0 to 3 and formats 4 to 7, with zeros for unused streams. Two
    // streams give w0, w1, 0, 0, f0, f1, 0, 0, so the whole key can be compared as bytes.
    key[i] = wanted[i];
    key[4 + i] = formats[i];
  }
  for (const SDeclarationEntry& e : m_declarationCache) {
    if (std::memcmp(e.key, key, sizeof key) == 0) {
      handle = e.handle;
      return true;
    }
  }
  if (!BuildVertexDeclaration(key, key + 4, streamCount, handle)) return false;
  SDeclarationEntry entry;
  std::memcpy(entry.key, key, sizeof key);
  entry.handle = handle;
  m_declarationCache.push_back(entry);
  return true;
}

// ---------------------------------------------------------------------------
// Frame statistics record

namespace {
// One record for the process. It is null before `Create` and after `Destroy`, which is why
// `BeginFrame` checks what `Get` returns.
SDspFrameStats* g_frameStats = nullptr;
}

SDspFrameStats* SDspFrameStats::Get() { return g_frameStats; }

void SDspFrameStats::Create() {
  // A second call starts a new record and ends the life of pointers to the old one; deleting null
  // on the first call does nothing.
  delete g_frameStats;
  g_frameStats = new SDspFrameStats();
}

void SDspFrameStats::Destroy() {
  delete g_frameStats;
  g_frameStats = nullptr;
}
