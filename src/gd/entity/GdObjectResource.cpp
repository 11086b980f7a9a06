/*
 * Keeps the stock of a map deposit and gives it its shape in the world. Both constructors end in
 * SetupDeposit, which looks up the record by the type the base has already set. TakeAmount,
 * AddAmount and SetAmount change the stock and report it through TellAmount. The ids in m_workers
 * do not lower the stock; they only hold back a load each when the free amount is asked. Save and
 * ReadBlock must keep the same field order, since the savegame block has no field names.
 */
#include "gd/entity/GdObjectResource.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResMain.h"
#include "res/ResMeshCache.h"

namespace {
// Must equal the starting value of m_cylinderRadius in the header: GetCylinderRadius compares
// exactly to tell a radius not yet looked up.
constexpr float kUnknownRadius = 9999.9f;
// The box a deposit of good 2 blocks the path grid with.
constexpr uint32_t kBlockingGood = 2;
constexpr float kBoxSide = 0.2f;
constexpr float kBoxHeight = 2.0f;

const CResResource* Record(uint32_t type) {
  const CResMain& data = *CResMain::Instance();
  return data.ResourceExists(type) ? &data.ResourceGet(type) : nullptr;
}
}  // namespace

CGdObjectResource::CGdObjectResource(uint32_t type, const CGeoVector3& position, float yaw, uint16_t current,
                                     uint16_t maximum, uint32_t good)
    : CGdObject(kGdCategoryObjectResource, type, position, yaw), m_current(current), m_maximum(maximum), m_good(good) {
  SetupDeposit();
}

CGdObjectResource::CGdObjectResource(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdObject(kGdCategoryObjectResource, in, mode, load) {
  ReadBlock(in, mode, load);
  SetupDeposit();
}

CGdObjectResource::~CGdObjectResource() {
  // Told first, while stock, workers and path blocking can still be read by a listener.
  m_resourceListeners.Notify([this](CGdObjectResourceListener& l) { l.OnObjectResourceDestroyed(this); });
  if (GetPathBlocked()) {
    if (IGdPathGrid* grid = GetGdPathGrid()) grid->RemoveBlocker(*this, GetCollisionMesh());
  }
  m_resourceListeners.Clear();
}

void CGdObjectResource::ReadBlock(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode != kGdModeSavegame) {
    if (version != kMapVersion) throw std::runtime_error("CGdObjectResource::CGdObjectResource: mapfile: wrong version!");
    const CResResource& record = *Record(GetType());  // the object block checked it
    m_maximum = record.GetAmount();
    TellAmount(m_current, record.GetAmount());
    m_current = record.GetAmount();
    // Narrowed to a byte, the same width a savegame stores.
    m_good = static_cast<uint8_t>(record.GetResourceKind());
    return;
  }
  if (version != kSaveVersion) throw std::runtime_error("CGdObjectResource::CGdObjectResource: savefile: wrong version!");
  m_current = StreamRead<uint16_t>(in);
  m_maximum = StreamRead<uint16_t>(in);
  m_good = StreamRead<uint8_t>(in);
  m_incoming = StreamRead<uint16_t>(in);
  const uint16_t count = StreamRead<uint16_t>(in);
  // Refuses a count whose ids cannot follow: 1000 workers need 4000 more bytes.
  StreamCheckRemaining(in, uint64_t{count} * 4);
  for (uint16_t i = 0; i < count; ++i) m_workers.insert(StreamRead<uint32_t>(in));
  if (load) load->ReadSourcePointer(&m_resourceListeners, "CGdObjectResource::CreateFromStream");
}

void CGdObjectResource::SetupDeposit() {
  const CResResource* record = Record(GetType());
  if (!record) return;
  const float r = record->GetRadius();
  const float h = record->GetHeight();
  // Stands on the object's origin: radius 1.5 and height 3 give a box from (-1.5, 0, -1.5) to
  // (1.5, 3, 1.5).
  SetBoundingBox(CGeoBox(-r, 0.0f, -r, r, h, r));
  SetCollisionMesh(nullptr);
  if (record->GetResourceKind() == kBlockingGood) {
    const CGeoMesh* box = CResMeshCache::Instance()->GetGeneric(kBoxSide, kBoxHeight);
    SetCollisionMesh(box);
    // The flag goes with the grid entry: the destructor takes the blocker out only when it is set.
    SetPathBlocked(1);
    if (IGdPathGrid* grid = GetGdPathGrid()) grid->AddBlocker(*this, box, nullptr);
    return;
  }
  // No pointer is kept: GetCylinderRadius finds the cylinder again through GetAspect. A blocking
  // deposit has returned above and gets none.
  new CGdAspectCollisionCylinder(this, r, h);
}

void CGdObjectResource::TellAmount(uint16_t before, uint16_t after) {
  m_resourceListeners.Notify(
      [this, before, after](CGdObjectResourceListener& l) { l.OnResourceAmountChanged(this, before, after); });
}

// Returns what is left, not what was taken: taking 10 from 7 leaves and returns 0. Listeners hear
// of it even when nothing changed.
uint16_t CGdObjectResource::TakeAmount(uint16_t amount) {
  const uint16_t before = m_current;
  m_current = m_current < amount ? 0 : static_cast<uint16_t>(m_current - amount);
  TellAmount(before, m_current);
  return m_current;
}

uint16_t CGdObjectResource::AddAmount(uint16_t amount) {
  const uint16_t before = m_current;
  // Added in 32 bits so that the sum cannot wrap before it is capped: 65530 plus 10 gives 65535.
  m_current = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{m_current} + amount, 0xFFFF));
  TellAmount(before, m_current);
  return m_current;
}

void CGdObjectResource::SetAmount(uint16_t amount) {
  // Told before the field changes, unlike in TakeAmount and AddAmount, so a listener that asks for
  // the current amount still gets the old one.
  TellAmount(m_current, amount);
  m_current = amount;
}

uint16_t CGdObjectResource::GetResourceAmountFree() const {
  // With 35 left, two workers leave 15 free and four workers leave 0, as their 40 exceeds the
  // stock.
  const uint64_t reserved = uint64_t{kLoad} * m_workers.size();
  return m_current > reserved ? static_cast<uint16_t>(m_current - reserved) : 0;
}

float CGdObjectResource::GetCylinderRadius() {
  if (m_cylinderRadius == kUnknownRadius) {
    const auto* cylinder = dynamic_cast<const CGdAspectCollisionCylinder*>(GetAspect(kGdAspectTypeCollision));
    m_cylinderRadius = cylinder ? cylinder->GetRadius() : 0.0f;
  }
  return m_cylinderRadius;
}

void CGdObjectResource::AddListener(CGdObjectResourceListener* listener, const char* tag) {
  CGdEntityPositioned::AddListener(listener, tag);
  m_resourceListeners.Add(listener, tag);
}

void CGdObjectResource::RemoveListener(CGdObjectResourceListener* listener) {
  CGdEntityPositioned::RemoveListener(listener);
  m_resourceListeners.Remove(listener);
}

void CGdObjectResource::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdObject::Save(out, mode, save);
  if (mode != kGdModeSavegame) {
    // The version alone is enough for a map, since ReadBlock fills stock and good from the record.
    StreamWrite<uint8_t>(out, kMapVersion);
    return;
  }
  StreamWrite<uint8_t>(out, kSaveVersion);
  StreamWrite<uint16_t>(out, m_current);
  StreamWrite<uint16_t>(out, m_maximum);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_good));
  StreamWrite<uint16_t>(out, m_incoming);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_workers.size()));
  // A std::set is walked in ascending order, so equal worker lists give equal bytes whatever the
  // order of joining.
  for (uint32_t id : m_workers) StreamWrite<uint32_t>(out, id);
  if (!save) return;
  save->SaveSourceInfo(&m_resourceListeners, "CGdObjectResource::Save");
  for (const auto& e : m_resourceListeners.GetEntries()) {
    save->SaveLinkInfo(&m_resourceListeners, e.listener, "CGdObjectResource::Save");
  }
}

void CGdObjectResource::ComputeChecksum(CBaseStreamOutput& out) {
  CGdObject::ComputeChecksum(out);
  StreamWrite<uint16_t>(out, m_current);
  StreamWrite<uint16_t>(out, m_maximum);
  StreamWrite<uint32_t>(out, m_good);
  // Holds the unknown mark until GetCylinderRadius is first called, so that call changes the
  // checksum.
  StreamWrite<float>(out, m_cylinderRadius);
  StreamWrite<uint16_t>(out, m_incoming);
  for (uint32_t id : m_workers) StreamWrite<uint32_t>(out, id);
}

void CGdObjectResource::DumpDesync(CBaseStreamTextOutput& out) {
  out.Write("# CGdObjectResource #\n");
  CGdObject::DumpDesync(out);
  GdDumpLine(out, "ResourceAmountCurrent", static_cast<uint32_t>(m_current));
  GdDumpLine(out, "ResourceAmountMax", static_cast<uint32_t>(m_maximum));
  GdDumpLine(out, "Good", m_good);
  GdDumpLine(out, "Incoming", static_cast<uint32_t>(m_incoming));
  GdDumpLine(out, "workerlist size", static_cast<uint32_t>(m_workers.size()));
  for (uint32_t id : m_workers) GdDumpLine(out, "Worker", id);
  out.Write("# \\CGdObjectResource #\n");
}
