#include "ai/AiChiefBase.h"

#include <stdexcept>
#include <string>

#include "ai/AiMain.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"

void CAiChiefBase::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_clan.category);
  StreamWrite<uint32_t>(out, m_clan.subCategory);
  StreamWrite<uint32_t>(out, m_clan.id);
  StreamWrite<uint32_t>(out, m_category);
}

void CAiChiefBase::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CAiChiefBase #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  out.Write("# CAiChiefBase #\n");
  out.Write("Clan ID : " + std::to_string(m_clan.id) + " Category : " + std::to_string(m_clan.category) + "\n");
  out.Write("Chief Category : " + std::to_string(static_cast<int32_t>(m_category)) + "\n");
  out.Write("# \\CAiChiefBase #\n");
}

void CAiChiefBase::Save(CBaseStreamOutput& /*out*/, uint32_t /*mode*/, CGdListenerLoadSaveSave* /*save*/) const {}

std::unique_ptr<CAiChiefBase> AiCreateMilitary(uint32_t kind, const SGdEntityRef& clan) {
  CAiMain* main = AiGetMain();
  IAiChiefFactory* factory = main ? main->GetChiefFactory() : nullptr;
  return factory ? factory->Create(kind, clan) : nullptr;
}

std::unique_ptr<CAiChiefBase> AiCreateMilitaryFromStream(uint32_t kind, const SGdEntityRef& clan,
                                                         CBaseStreamInputSeekable& in, uint32_t mode,
                                                         CGdListenerLoadSaveLoad* load) {
  CAiMain* main = AiGetMain();
  IAiChiefFactory* factory = main ? main->GetChiefFactory() : nullptr;
  if (!factory) {
    throw std::runtime_error("AiCreateMilitaryFromStream: no chief of kind " + std::to_string(kind));
  }
  return factory->Load(kind, clan, in, mode, load);
}
