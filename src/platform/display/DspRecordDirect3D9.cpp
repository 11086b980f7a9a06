// The recording Direct3D object: its adapters, formats and capabilities (all
// settable by tests), and the devices it creates.
#include "platform/display/DspRecordDevice.h"

#include <algorithm>

#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspScreenSizes.h"

SDspRecordAdapter DspDefaultRecordAdapter() {
  SDspRecordAdapter a;
  a.identifier.description = "Recording device";
  a.identifier.deviceName = "record0";
  a.identifier.driver = "record";
  a.identifier.driverVersion = (uint64_t{1} << 48) | (uint64_t{0} << 32) | (uint64_t{0} << 16) | 1;
  // Formats form the outer loop, so the X8R8G8B8 modes come first in the list.
  // GetAdapterDisplayMode depends on that order, as its search keeps the first of equally large
  // modes.
  for (EDspD3DFormat f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    for (const SDspScreenSize& s : kDspCommonScreenSizes) a.modes.push_back({s.width, s.height, 60, f});
  }
  return a;
}

// ---------------------------------------------------------------------------
// The Direct3D object

CDspRecordDirect3D9::CDspRecordDirect3D9() : m_injections(std::make_shared<SDspRecordInjections>()) {
  // Adapter 0 is valid from the start. CreateDevice hands the same shared block to each device, so
  // settings changed here later stay visible to it.
  m_injections->adapters.push_back(DspDefaultRecordAdapter());
}

CDspRecordDirect3D9* CDspRecordDirect3D9::Create() { return new CDspRecordDirect3D9(); }

uint32_t CDspRecordDirect3D9::AddRef() { return ++m_refs; }

uint32_t CDspRecordDirect3D9::Release() {
  // The count is copied first, since m_refs is gone once the object has deleted itself.
  const uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

uint32_t CDspRecordDirect3D9::GetAdapterCount() { return static_cast<uint32_t>(m_injections->adapters.size()); }

DspResult CDspRecordDirect3D9::GetAdapterIdentifier(uint32_t adapter, uint32_t /*flags*/,
                                                    SDspAdapterIdentifier9* identifier) {
  if (!identifier || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  *identifier = m_injections->adapters[adapter].identifier;
  return D3D_OK;
}

// Counts just the modes of the asked format, so the result is the bound for EnumAdapterModes' mode
// index with that format.
uint32_t CDspRecordDirect3D9::GetAdapterModeCount(uint32_t adapter, EDspD3DFormat format) {
  if (adapter >= GetAdapterCount()) return 0;
  const auto& modes = m_injections->adapters[adapter].modes;
  return static_cast<uint32_t>(
      std::count_if(modes.begin(), modes.end(), [&](const SDspD3DDisplayMode& m) { return m.format == format; }));
}

DspResult CDspRecordDirect3D9::EnumAdapterModes(uint32_t adapter, EDspD3DFormat format, uint32_t mode,
                                                SDspD3DDisplayMode* out) {
  if (!out || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  uint32_t n = 0;
  for (const SDspD3DDisplayMode& m : m_injections->adapters[adapter].modes) {
    if (m.format != format) continue;
    // The index runs over matching modes alone. With modes X8R8G8B8, X8R8G8B8, R5G6B5, asking for
    // R5G6B5 and mode 0 skips two entries and returns the third.
    if (n++ == mode) {
      *out = m;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

DspResult CDspRecordDirect3D9::GetAdapterDisplayMode(uint32_t adapter, SDspD3DDisplayMode* out) {
  if (!out || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  const auto& modes = m_injections->adapters[adapter].modes;
  // For an empty list max_element returns the end iterator, which must not be dereferenced.
  if (modes.empty()) return D3DERR_NOTAVAILABLE;
  // The largest mode stands for the desktop.
  *out = *std::max_element(modes.begin(), modes.end(), [](const SDspD3DDisplayMode& a, const SDspD3DDisplayMode& b) {
    // The product is taken in 64 bits, as 65536 x 65536 would wrap to 0 in 32.
    return uint64_t{a.width} * a.height < uint64_t{b.width} * b.height;
  });
  return D3D_OK;
}

DspResult CDspRecordDirect3D9::CheckDeviceFormat(uint32_t adapter, EDspD3DDevType /*type*/,
                                                 EDspD3DFormat /*adapterFormat*/, uint32_t usage,
                                                 EDspD3DResourceType /*resourceType*/, EDspD3DFormat checkFormat) {
  if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  for (const auto& f : m_injections->failingFormats) {
    // A rule matches when the query contains all its usage bits, extra bits allowed; a rule with
    // usage 0 thus refuses its format for every query.
    if ((usage & f.first) == f.first && f.second == checkFormat) return D3DERR_NOTAVAILABLE;
  }
  if ((usage & D3DUSAGE_DEPTHSTENCIL) && !DspFormatIsDepth(checkFormat)) return D3DERR_NOTAVAILABLE;
  return DspFormatBitsPerPixel(checkFormat) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

DspResult CDspRecordDirect3D9::CheckDepthStencilMatch(uint32_t adapter, EDspD3DDevType /*type*/,
                                                      EDspD3DFormat /*adapterFormat*/,
                                                      EDspD3DFormat /*renderTargetFormat*/,
                                                      EDspD3DFormat depthFormat) {
  if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  for (const auto& f : m_injections->failingFormats) {
    // Rules without the depth-stencil bit are passed over, so a rule with usage 0 refuses a format
    // in CheckDeviceFormat but not here.
    if ((f.first & D3DUSAGE_DEPTHSTENCIL) && f.second == depthFormat) return D3DERR_NOTAVAILABLE;
  }
  return DspFormatIsDepth(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

DspResult CDspRecordDirect3D9::GetDeviceCaps(uint32_t adapter, EDspD3DDevType /*type*/, SDspCaps9* caps) {
  if (!caps || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
  *caps = m_injections->caps;
  return D3D_OK;
}

DspResult CDspRecordDirect3D9::CreateDevice(uint32_t adapter, EDspD3DDevType /*type*/, void* /*window*/,
                                            uint32_t /*behaviorFlags*/, SDspPresentParameters9* parameters,
                                            IDspDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  // The out pointer is already null, so every failure from here on leaves null there. An injected
  // result wins even over bad parameters.
  if (m_injections->createDeviceResult != D3D_OK) return m_injections->createDeviceResult;
  // Zero sizes are refused, where Direct3D 9 itself would take a windowed device's size from its
  // window.
  if (!parameters || adapter >= GetAdapterCount() || parameters->backBufferWidth == 0 ||
      parameters->backBufferHeight == 0 || DspFormatBitsPerPixel(parameters->backBufferFormat) == 0) {
    return D3DERR_INVALIDCALL;
  }
  // The loss state lives in the shared block, so without this a new device would inherit the loss
  // of the one before.
  m_injections->loss = 0;
  auto* created = new CDspRecordDevice(this, m_injections, *parameters, adapter);
  // A plain pointer without a reference, which OnDeviceDestroyed has to clear. A second creation
  // replaces it even if the first device still lives.
  m_device = created;
  *device = created;
  return D3D_OK;
}

void CDspRecordDirect3D9::SetShaderVersions(uint32_t vertex, uint32_t pixel) {
  // Direct3D marks vertex shader versions with 0xFFFE in the high word and pixel shader versions
  // with 0xFFFF. Passing 0x0300 as vertex gives 0xFFFE0300, and a value that already carries the
  // mark comes out the same.
  m_injections->caps.vertexShaderVersion = 0xFFFE0000u | (vertex & 0xFFFF);
  m_injections->caps.pixelShaderVersion = 0xFFFF0000u | (pixel & 0xFFFF);
}

void CDspRecordDirect3D9::FailCheckDeviceFormat(uint32_t usage, EDspD3DFormat format) {
  m_injections->failingFormats.emplace_back(usage, format);
}

void CDspRecordDirect3D9::FailResourceCreation(uint64_t n) {
  m_injections->failCreationAt = n;
  // The count restarts with each new setting, so what was counted earlier is not carried over.
  m_injections->creationCounter = 0;
}

void CDspRecordDirect3D9::LoseDevice() { m_injections->loss = 1; }

void CDspRecordDirect3D9::MakeResettable() {
  // Moves on from state 1 alone: a device that was not lost stays at 0, and a second call changes
  // nothing.
  if (m_injections->loss == 1) m_injections->loss = 2;
}

void CDspRecordDirect3D9::OnDeviceDestroyed(CDspRecordDevice* device) {
  // An older device may go after a newer one was created; its end must not clear the pointer to
  // the newer.
  if (m_device == device) m_device = nullptr;
}
