/*
 * Keeps shaders and vertex declarations in two handle tables and drops binds of what is already
 * bound. The create functions ask the device for an object, report a failure to the display main,
 * and store the object with its reference; the frame statistics follow what the tables hold. The
 * remembered handles are right only while binds go through the table, so ForgetBindings has to run
 * once device state may have changed elsewhere. Two small wrappers at the end each own a single
 * shader outside the tables.
 */
#include "dsp/dx9/DspShadersDX9.h"

#include "dsp/DspFrameStats.h"
#include "dsp/DspVertexFormat.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/IDspDirect3D9.h"

CDspShadersDX9* CDspShadersDX9::s_instance = nullptr;

namespace {

// The cast turns -1 into 0xFFFFFFFF, which in 32-bit unsigned arithmetic takes one away: 5 becomes
// 4. Without a statistics object nothing is counted.
void CountShaders(int32_t delta) {
  if (SDspFrameStats* stats = SDspFrameStats::Get()) stats->shaders += static_cast<uint32_t>(delta);
}

void CountDeclarations(int32_t delta) {
  if (SDspFrameStats* stats = SDspFrameStats::Get()) stats->vertexDeclarations += static_cast<uint32_t>(delta);
}

}  // namespace

// A null device is accepted: the create functions then return false until SetDevice supplies one.
CDspShadersDX9::CDspShadersDX9(IDspDevice9* device, uint32_t shaderCapacity, uint32_t declarationCapacity)
    : m_device(device), m_shaders(shaderCapacity), m_declarations(declarationCapacity) {
  // A reference on the device, so that the table never points at a released one.
  if (m_device) m_device->AddRef();
  s_instance = this;
}

// Releases what is still in the tables and takes it out of the statistics. The table's own device
// reference goes last, after the objects made from that device.
CDspShadersDX9::~CDspShadersDX9() {
  for (SShader* s = m_shaders.First(); s; s = m_shaders.Next()) {
    if (s->kind != kTextureShader) CountShaders(-1);
    DspSafeRelease(s->object);
  }
  for (SDeclaration* d = m_declarations.First(); d; d = m_declarations.Next()) {
    CountDeclarations(-1);
    DspSafeRelease(d->object);
  }
  DspSafeRelease(m_device);
  if (s_instance == this) s_instance = nullptr;
}

// Takes over the caller's reference. If the table refuses the object, it is released here, so the
// create functions have nothing to clean up.
bool CDspShadersDX9::AddShader(IDspShader9* object, EKind kind, int32_t& handle) {
  handle = m_shaders.Add(SShader{object, kind});
  if (handle < 0) {
    object->Release();
    return false;
  }
  // Texture shaders are left out of the count here, in ReleaseShader and in the destructor alike;
  // the three must agree or the statistics drift.
  if (kind != kTextureShader) CountShaders(1);
  return true;
}

bool CDspShadersDX9::CreateVertexShader(int32_t& handle, const SDspProgramDesc& program) {
  // Set before the first check, so an early return never leaves the caller with an old handle.
  handle = -1;
  IDspVertexShader9* shader = nullptr;
  if (!m_device) return false;
  const DspResult r = m_device->CreateVertexShader(program, &shader);
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, "CreateVertexShader");
    return false;
  }
  return AddShader(shader, kVertexShader, handle);
}

bool CDspShadersDX9::CreatePixelShader(int32_t& handle, const SDspProgramDesc& program) {
  handle = -1;
  IDspPixelShader9* shader = nullptr;
  if (!m_device) return false;
  const DspResult r = m_device->CreatePixelShader(program, &shader);
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, "CreatePixelShader");
    return false;
  }
  return AddShader(shader, kPixelShader, handle);
}

void CDspShadersDX9::ReleaseShader(int32_t handle) {
  SShader* s = m_shaders.Get(handle);
  if (!s) return;
  if (s->kind != kTextureShader) CountShaders(-1);
  DspSafeRelease(s->object);
  // A released handle must not stay remembered: if the table gave the same number to a new shader,
  // binding it would be skipped as already done.
  if (handle == m_boundVertexShader) m_boundVertexShader = -1;
  if (handle == m_boundPixelShader) m_boundPixelShader = -1;
  m_shaders.Remove(handle);
}

bool CDspShadersDX9::CreateVertexDeclaration(const SDspVertexElement9* elements, int32_t& handle) {
  handle = -1;
  if (!m_device || !elements) return false;
  // The whole list with its end element; a list without one is refused
  // before the device reads past it.
  std::vector<SDspVertexElement9> copy;
  // Stops at the first end element, because the copy is then no longer empty. With the end at
  // index 2 three elements are copied; index 100 is the last place an end is accepted.
  for (uint32_t i = 0; i < kMaxElements && copy.empty(); ++i) {
    if (IsDeclEnd(elements[i])) copy.assign(elements, elements + i + 1);
  }
  if (copy.empty()) return false;
  IDspVertexDeclaration9* declaration = nullptr;
  const DspResult r = m_device->CreateVertexDeclaration(copy.data(), &declaration);
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, "CreateVertexDeclaration");
    return false;
  }
  // The list is moved into the table only after the device has read it through copy.data().
  handle = m_declarations.Add(SDeclaration{declaration, std::move(copy)});
  if (handle < 0) {
    declaration->Release();
    return false;
  }
  CountDeclarations(1);
  return true;
}

// A failed device call leaves the earlier handle remembered, so the same request goes to the
// device again next time.
bool CDspShadersDX9::SetVertexDeclaration(IDspDevice9* device, int32_t handle) {
  SDeclaration* d = m_declarations.Get(handle);
  if (!device || !d) return false;
  if (handle == m_boundDeclaration) return true;
  if (DspFailed(device->SetVertexDeclaration(d->object))) return false;
  m_boundDeclaration = handle;
  return true;
}

// The comparison comes before any lookup, so a repeated bind costs nothing; it also means -1
// returns true while no shader is remembered as bound.
bool CDspShadersDX9::BindVertexShader(int32_t handle) {
  if (handle == m_boundVertexShader) return true;
  SShader* s = m_shaders.Get(handle);
  // Both kinds share one table, so the kind must match before the cast below; a pixel shader's
  // handle is refused here.
  if (!m_device || !s || s->kind != kVertexShader) return false;
  if (DspFailed(m_device->SetVertexShader(static_cast<IDspVertexShader9*>(s->object)))) return false;
  m_boundVertexShader = handle;
  return true;
}

bool CDspShadersDX9::BindPixelShader(int32_t handle) {
  if (handle == m_boundPixelShader) return true;
  SShader* s = m_shaders.Get(handle);
  if (!m_device || !s || s->kind != kPixelShader) return false;
  if (DspFailed(m_device->SetPixelShader(static_cast<IDspPixelShader9*>(s->object)))) return false;
  m_boundPixelShader = handle;
  return true;
}

void CDspShadersDX9::ForgetBindings() { m_boundVertexShader = m_boundPixelShader = m_boundDeclaration = -1; }

void CDspShadersDX9::SetDevice(IDspDevice9* device) {
  // The new reference is taken before the old one is dropped, so passing the current device again
  // cannot destroy it in between.
  if (device) device->AddRef();
  DspSafeRelease(m_device);
  m_device = device;
  ForgetBindings();
}

// Returns the table's own list, end element included, not a copy; null for an unknown handle.
const std::vector<SDspVertexElement9>* CDspShadersDX9::GetDeclarationElements(int32_t handle) const {
  const SDeclaration* d = m_declarations.Get(handle);
  return d ? &d->elements : nullptr;
}

bool BuildVertexDeclaration(const uint32_t* wanted, const uint32_t* formats, uint32_t streamCount, int32_t& handle) {
  handle = -1;
  CDspShadersDX9* shaders = CDspShadersDX9::Get();
  if (!shaders || streamCount > 4) return false;
  // The list has to live only until the call below returns, as CreateVertexDeclaration stores its
  // own copy. It also refuses a list without an end element.
  const std::vector<SDspVertexElement9> elements = BuildVertexElements(wanted, formats, streamCount);
  return shaders->CreateVertexDeclaration(elements.data(), handle);
}

// A null device or a failed creation leaves the wrapper empty: IsValid is then false and Set does
// nothing. Unlike the table, it does not report the error.
CDspVertexShaderDX9::CDspVertexShaderDX9(IDspDevice9* device, const SDspProgramDesc& program) {
  if (device && DspFailed(device->CreateVertexShader(program, &m_shader))) m_shader = nullptr;
}

CDspVertexShaderDX9::~CDspVertexShaderDX9() { DspSafeRelease(m_shader); }

// Goes straight to the device, and the table's remembered handle does not change. Call
// ForgetBindings before binding through the table again, or a bind of the remembered handle is
// skipped and this shader stays active.
void CDspVertexShaderDX9::Set(IDspDevice9* device) const {
  if (device && m_shader) device->SetVertexShader(m_shader);
}

CDspPixelShaderDX9::CDspPixelShaderDX9(IDspDevice9* device, const SDspProgramDesc& program) {
  if (device && DspFailed(device->CreatePixelShader(program, &m_shader))) m_shader = nullptr;
}

CDspPixelShaderDX9::~CDspPixelShaderDX9() { DspSafeRelease(m_shader); }

// Bypasses the table's remembered pixel shader in the same way as the vertex wrapper.
void CDspPixelShaderDX9::Set(IDspDevice9* device) const {
  if (device && m_shader) device->SetPixelShader(m_shader);
}
