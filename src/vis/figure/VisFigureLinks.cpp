#include "vis/figure/VisFigureLinks.h"

#include "dsp/drw/DrwNode.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellBase.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "vis/core/VisMain.h"

// --- animation system ---------------------------------------------------------------

CVisAnimationSystem* VisCreateFigureAnimation() { return nullptr; }
void VisDeleteFigureAnimation(CVisAnimationSystem* /*animation*/) {}
CSkSkeletonPose* VisFigureAnimationBodyPose(const CVisAnimationSystem* /*animation*/) { return nullptr; }
CSkSkeletonPose* VisFigureAnimationSecondPose(const CVisAnimationSystem* /*animation*/) { return nullptr; }
void VisFigurePlay(CVisAnimationSystem* /*animation*/, const SVisFigurePlay& /*play*/) {}
bool VisFigureSwitchToRun(CVisAnimationSystem* /*animation*/, float /*speed*/, float /*walked*/, uint8_t /*weapon*/,
                          uint8_t /*attitude*/) {
  return false;
}
bool VisFigureSwitchToWalk(CVisAnimationSystem* /*animation*/, float /*speed*/, float /*walked*/, uint8_t /*weapon*/,
                           uint8_t /*attitude*/) {
  return false;
}
void VisFigureAnimationUpdate(CVisAnimationSystem* /*animation*/, const CGeoVector3& /*position*/, float /*walked*/,
                              bool /*sounds*/, bool /*frozen*/) {}
void VisFigureResetSoundSet(CVisAnimationSystem* /*animation*/) {}
void VisFigureStartSpeech(CVisAnimationSystem* /*animation*/, const std::string& /*file*/, float /*duration*/) {}
void VisFigureRequestStopSpeech(CVisAnimationSystem* /*animation*/) {}
void VisFigurePlayEmoteByName(CVisAnimationSystem* /*animation*/, const std::string& /*name*/) {}
void VisFigurePlayFile(CVisAnimationSystem* /*animation*/, const std::string& /*file*/, bool /*loop*/,
                       uint8_t /*weapon*/, uint8_t /*attitude*/, uint32_t /*job*/) {}
void VisFigureSetAnimationSet(CVisAnimationSystem* /*animation*/, const std::string& /*fileName*/) {}
bool VisFigureHasAnimationSet(const CVisAnimationSystem* /*animation*/) { return false; }
void VisFigureSetSoundSet(CVisAnimationSystem* /*animation*/, const std::string& /*name*/) {}
CSkSkeletonPose* VisFigureCreateBodyPose(CVisAnimationSystem* /*animation*/, const CSkSkeleton* /*skeleton*/) {
  return nullptr;
}
CSkSkeletonPose* VisFigureCreateSecondPose(CVisAnimationSystem* /*animation*/, const CSkSkeleton* /*skeleton*/) {
  return nullptr;
}
std::string VisFigureLinkBone(const CVisAnimationSystem* /*animation*/, uint32_t /*link*/) { return {}; }
CGeoVector3 VisFigureLinkOffset(const CVisAnimationSystem* /*animation*/, uint32_t /*link*/) { return {}; }
uint32_t VisFigureLinkOfKind(uint32_t kind) {
  switch (kind) {
    case 7:
      return 1;
    case 8:
      return 2;
    case 10:
      return 3;
    case 55:
      return 29;
    default:
      return 0xFFFFFFFFu;
  }
}
uint32_t VisFigureCountNodes(const CVisAnimationSystem* /*animation*/) { return 0; }
uint32_t VisFigureCountElements(const CVisAnimationSystem* /*animation*/) { return 0; }
std::string VisFigureDebugText(const CVisAnimationSystem* /*animation*/) { return {}; }

// --- game data and other layers -----------------------------------------------------

std::string VisSpellEffectName(uint32_t spell, uint32_t slot) {
  const CResMain* data = CResMain::Instance();
  if (!data || spell == 0 || !data->SpellExists(spell)) return {};
  return GetSpellEffectName(data->SpellGet(spell).GetEffectNames(), slot);
}

uint32_t VisSpellKind(uint32_t spell) {
  const CResMain* data = CResMain::Instance();
  return data && spell != 0 && data->SpellExists(spell) ? data->SpellGet(spell).GetKind() : 0;
}

uint32_t VisMeleeWeaponSet(const CGdJob* /*job*/) {
  // The melee job keeps no weapon-set value of its own.
  return 1;
}

std::vector<uint32_t> VisFigureBuffSpells(const CGdFigure& figure) {
  std::vector<uint32_t> out;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return out;
  for (const SGdSpellEntry& entry : figure.GetSpellList())
    if (registry->GetEntity(entry.spellEntityId)) out.push_back(entry.spellEntityId);
  return out;
}

std::string VisSpellEntityBuffEffect(uint32_t spellEntity) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* spell = dynamic_cast<const CGdSpellBase*>(registry ? registry->GetEntity(spellEntity) : nullptr);
  const CResSpell* record = spell ? spell->GetRecord() : nullptr;
  return record ? GetSpellEffectName(record->GetEffectNames(), 4) : std::string();
}

void VisSetSortBias(CDrwNode& /*node*/, uint32_t /*bias*/) {
  // The draw nodes keep no sort bias of their own yet.
}

void VisSetChildSortBias(CDrwNode& /*node*/, uint32_t /*bias*/) {
  // The draw nodes keep no sort bias of their own yet.
}

bool VisFogOfWarDisplayed() {
  return (CVisMain::GetDisplaySettings()->GetRenderSettings().flags & kVisFlagFOWDisplay) != 0;
}

void VisFigureImpactSound(const CGeoVector3& /*position*/, uint8_t /*soundKind*/) {
  // Impact sounds come with the character sound sets.
}
