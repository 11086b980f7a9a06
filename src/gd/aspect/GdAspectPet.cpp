/*
 * Ties a summoned figure to its master by entity id and looks the master up anew at each use, so a
 * vanished master yields null rather than a dangling pointer. A repeating trigger checks the
 * distance and queues a walk to the master, while the listener parts forward ownership changes.
 * Destruction undoes the triggers and the listening before it starts the recast.
 */
#include "gd/aspect/GdAspectPet.h"

#include <memory>
#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "base/DbgLogger.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdPathFollower.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResMain.h"

namespace {
constexpr uint8_t kPetFlagAssist = 0x2;
constexpr float kFlyDistance = 5.0f;
constexpr float kWalkDistance = 3.0f;
constexpr const char* kTag = "CGdAspectPet::CGdAspectPet";

// Passes the current game step as the first argument, so each format string must begin with a
// matching %i.
void LogStep(uint32_t level, const char* format, auto... args) {
  CDbgLogger::Instance()->LogFormatted(level, "GD", format, static_cast<int>(GdCurrentStep()), args...);
}

CGdEntity* Lookup(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && id ? registry->GetEntity(id) : nullptr;
}
}  // namespace

CGdAspectPet::CGdAspectPet(CGdEntity* pet, uint32_t spellId, uint32_t masterId)
    : CGdAspect(pet, kGdAspectTypePet), m_master(masterId), m_spellId(spellId) {
  // Both parts need their back pointer before they can be called, as their callbacks use it
  // unchecked. Only the part that fits the master's type is registered below.
  m_figurePart.pet = this;
  m_buildingPart.pet = this;
  // The first check comes after one step, and Trigger then keeps the cycle going. It is scheduled
  // ahead of the master lookup, so it runs even if that lookup fails.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, 1, kTriggerFirst);
  const CResMain* data = CResMain::Instance();
  if (data->SpellExists(spellId) && (data->SpellGet(spellId).GetCastFlags() & kPetFlagAssist)) m_petType = 2;
  CGdEntity* master = Lookup(masterId);
  if (!master) {
    LogStep(kLogWarn, "[%i] CGdAspectPet::CGdAspectPet: master not found (PetType: %u / Master: %u / SpellID: %u)",
            m_petType, masterId, spellId);
    return;
  }
  if (auto* building = dynamic_cast<CGdBuilding*>(master)) {
    building->AddListener(&m_buildingPart, kTag);
  } else if (auto* figure = dynamic_cast<CGdFigure*>(master)) {
    figure->AddListener(&m_figurePart, kTag);
  } else {
    LogStep(kLogWarn, "[%i] CGdAspectPet::CGdAspectPet: unhandled listener type (ID: %u / Category: %u / SubCategory: %u)",
            master->GetId(), master->GetRef().category, master->GetRef().subCategory);
  }
}

CGdAspectPet::CGdAspectPet(CGdEntity* pet, CBaseStreamInputSeekable& in, uint32_t mode,
                           CGdListenerLoadSaveLoad* load)
    : CGdAspect(pet, kGdAspectTypePet, in, mode, load) {
  // Set before the early return, so that the parts are usable in modes without a body too.
  m_figurePart.pet = this;
  m_buildingPart.pet = this;
  if (!SavesBody(mode)) return;
  if (StreamRead<uint8_t>(in) != kVersion) throw std::runtime_error("CGdAspectPet: save-file wrong version!");
  m_master = StreamRead<uint32_t>(in);
  m_spellId = StreamRead<uint32_t>(in);
  m_petType = StreamRead<uint8_t>(in);
  if (load) {
    // Building first, then figure: Save writes the two sink records in this order, and they must
    // be read back in the same one. The links are restored through these records, so AddListener
    // is not called here.
    load->ReadSinkPointer(&m_buildingPart, "CGdAspectPet::Load/Building");
    load->ReadSinkPointer(&m_figurePart, "CGdAspectPet::Load/Figure");
  }
}

CGdAspectPet::~CGdAspectPet() {
  // Pending triggers and the listener registration both point into this object and must be gone
  // before its memory is.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  CGdEntity* master = Lookup(m_master);
  // With the master gone there is no listener list to leave and no spell memory to start a recast
  // in.
  if (!master) return;
  if (auto* building = dynamic_cast<CGdBuilding*>(master)) {
    building->RemoveListener(&m_buildingPart);
  } else if (auto* figure = dynamic_cast<CGdFigure*>(master)) {
    figure->RemoveListener(&m_figurePart);
  }
  // The master may have no spell memory, and then no recast starts. The static cast relies on the
  // aspect type number belonging to this one class.
  if (auto* memory = static_cast<CGdAspectSpellMemory*>(master->GetAspect(kGdAspectTypeSpellMemory))) {
    memory->StartRecast(m_spellId, false);
  }
}

CGdEntityPositioned* CGdAspectPet::GetMaster() const { return dynamic_cast<CGdEntityPositioned*>(Lookup(m_master)); }

// Both listener parts end up here. Owner and team are read from the master itself, so the pet
// takes its current values, whatever the callback was given.
void CGdAspectPet::OnMasterOwnerChanged() {
  auto* pet = dynamic_cast<CGdFigure*>(GetOwner());
  CGdEntity* master = Lookup(m_master);
  if (pet && master) pet->SetOwner(master->GetOwner(), master->GetTeam());
}

// The reason is ignored: the first check and the later ones do the same work.
int CGdAspectPet::Trigger(uint32_t /*reason*/) {
  auto* pet = dynamic_cast<CGdFigure*>(GetOwner());
  const CGdJobChain* chain = pet ? pet->GetJobManager().GetCurrentJobChain() : nullptr;
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  CGdEntityPositioned* master = GetMaster();
  // Only an idle pet is sent off, so a running job is never replaced by following.
  if (pet && job && job->IsIdle() && master) {
    const CGeoVector3& a = pet->GetPosition();
    const CGeoVector3& b = master->GetPosition();
    bool setOff = false;
    if (pet->IsFlying()) {
      const float dx = b.x - a.x;
      const float dz = b.z - a.z;
      // Compares squares to save a root, and leaves height out. Offsets of 3 and 4 give 25, which
      // is not above 25, so a flying pet stays put at exactly 5.
      setOff = dx * dx + dz * dz > kFlyDistance * kFlyDistance;
    } else if (IGdPathGrid* grid = GetGdPathGrid()) {
      // One region: both points in one sector that is not 0.
      setOff = grid->IsLineWalkable({a.x, a.z}, {b.x, b.z}) &&
               grid->GetRangePathLength(a.x, a.z, b.x, b.z, 0.0f, kFlyDistance) > kWalkDistance;
    }
    if (setOff) {
      pet->GetJobManager().SetNextJobChain(
          std::make_unique<CGdJobChainGoto>(pet, m_master, SGdRange{2.0f, 5.0f}, kGdGotoFollow, 1, 0), false);
    }
  }
  // Renewed on every path through the method, so a pet that is busy or has no master for now is
  // checked again 10 steps later.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kFollowPeriod, kTriggerFollow);
  return 1;
}

// The order and widths must match the loading constructor. The type fits a byte, being 1 or 2 when
// made here and read from a byte when loaded.
void CGdAspectPet::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_master);
  StreamWrite<uint32_t>(out, m_spellId);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_petType));
}

void CGdAspectPet::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  WriteFields(out);
  if (save) {
    save->SaveSinkInfo(&m_buildingPart, "CGdAspectPet::Save/Building");
    save->SaveSinkInfo(&m_figurePart, "CGdAspectPet::Save/Figure");
  }
}

void CGdAspectPet::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_petType);
  StreamWrite<uint32_t>(out, m_master);
}

void CGdAspectPet::Dump(CBaseStreamTextOutput& out) {
  out.Write("# CGdAspectPet #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  CGdAspect::Dump(out);
  GdDumpLine(out, "Master", m_master);
  GdDumpLine(out, "SpellID", m_spellId);
  GdDumpLine(out, "PetType", m_petType);
  out.Write("# \\CGdAspectPet #\n");
}

// Two ways to create the aspect are entered: the hook builds one for a new pet from spell and
// master, the factory entry rebuilds one from a stream.
void GdRegisterPetAspect(SGdPlugins& plugins) {
  plugins.createPetAspect = [](CGdFigure& pet, uint32_t spellId, uint32_t masterId) -> CGdAspect* {
    return new CGdAspectPet(&pet, spellId, masterId);
  };
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypePet,
                             [](CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                CGdListenerLoadSaveLoad* load) -> CGdAspect* {
                               return new CGdAspectPet(owner, in, mode, load);
                             });
}
