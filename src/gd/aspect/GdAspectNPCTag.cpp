/*
 * Keeps an entity findable in the registry under its script tag for as long as the aspect lives.
 * Both constructors enter the tag, the destructor withdraws it, and MarkDead swaps it for another.
 * The registry entry is made from m_tag and the owner's id, so the member must not change while it
 * is entered.
 */
#include "gd/aspect/GdAspectNPCTag.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"

CGdAspectNPCTag::CGdAspectNPCTag(CGdEntity* owner, const std::string& tag)
    : CGdAspect(owner, kGdAspectTypeNPCTag), m_tag(tag) {
  Register();
}

CGdAspectNPCTag::CGdAspectNPCTag(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeNPCTag, in, mode, load) {
  if (StreamRead<uint8_t>(in) != kRecordVersion) {
    throw std::runtime_error(mode == kGdModeSavegame ? "CGdAspectNPCTag: save-file wrong version!"
                                                     : "CGdAspectNPCTag: map-file wrong version!");
  }
  StreamReadString(in, m_tag);
  // Must follow the reading of the tag, since Register enters whatever m_tag holds at that moment.
  Register();
}

CGdAspectNPCTag::~CGdAspectNPCTag() { Unregister(); }

void CGdAspectNPCTag::Register() const {
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->EnterScriptTag(m_tag, GetOwnerRef().id);
}

void CGdAspectNPCTag::Unregister() const {
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->LeaveScriptTag(m_tag, GetOwnerRef().id);
}

bool CGdAspectNPCTag::MarkDead() {
  const std::string dead = m_tag + "_DEAD";
  CGdIdAdministration* registry = GetGdIdAdministration();
  // A bearer tagged "guard" becomes "guard_DEAD" only while that name finds no entity. Without a
  // registry there is nothing to collide with, and the rename goes ahead.
  if (registry && registry->GetEntityByScriptTag(dead)) return false;
  // Withdraws the old name before m_tag is overwritten; afterwards Unregister would look for the
  // new name and leave the old entry behind.
  Unregister();
  m_tag = dead;
  Register();
  return true;
}

void CGdAspectNPCTag::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kRecordVersion);
  StreamWriteString(out, m_tag);
}

void CGdAspectNPCTag::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWriteString(out, m_tag);
}

void CGdAspectNPCTag::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectNPCTag #\n");
  CGdAspect::Dump(out);
  out.Write("Tag: " + m_tag + "\n");
  out.Write("# \\AspectNPCTag #\n");
}
