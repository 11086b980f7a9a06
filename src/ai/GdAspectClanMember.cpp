/*
 * Stores a figure's group id and activity, and carries them through savegames, checksums and text
 * dumps. Save and the loading constructor mirror each other field by field, and the listener links
 * are saved beside the record through the save listener. SetGroupID is the one setter that
 * notifies listeners. The registration at the end lets the aspect factory build the class from a
 * stream.
 */
#include "ai/GdAspectClanMember.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/entity/GdEntity.h"

namespace {
constexpr const char* kSaveSite = "CGdAspectClanMember::Save";
constexpr const char* kLoadSite = "CGdAspectClanMember::Constructor";
}  // namespace

CGdAspectClanMember::CGdAspectClanMember(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                         CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeClanMember, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // The version is checked before any field is read, so a record of another layout throws instead
  // of filling the members with misplaced bytes.
  if (version != kRecordVersion) {
    throw std::runtime_error("CGdAspectClanMember::CGdAspectClanMember: save, unhandled version! (Version: " +
                             std::to_string(version) + " / Current: " + std::to_string(kRecordVersion) + "\n");
  }
  // Same order and widths as in Save: four bytes of group id, then one of activity. A change to
  // either needs a new kRecordVersion.
  m_groupId = StreamRead<uint32_t>(in);
  m_activity = StreamRead<uint8_t>(in);
  if (load) load->ReadSourcePointer(&m_listeners, kLoadSite);
}

void CGdAspectClanMember::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kRecordVersion);
  StreamWrite<uint32_t>(out, m_groupId);
  StreamWrite<uint8_t>(out, m_activity);
  if (save && mode == kGdModeSavegame) {
    // The list's address identifies it in both calls, first as the source and then in one link per
    // listener. The constructor passes its own list to ReadSourcePointer as the counterpart.
    save->SaveSourceInfo(&m_listeners, kSaveSite);
    for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, kSaveSite);
  }
}

void CGdAspectClanMember::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWriteRun<uint32_t, uint8_t>(out, m_groupId, m_activity);
}

void CGdAspectClanMember::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectClanMember #\n");
  CGdAspect::Dump(out);
  out.Write("GroupID : " + std::to_string(m_groupId) + "\n");
  out.Write("Activity : " + std::to_string(m_activity) + "\n");
  out.Write("# \\AspectClanMember #\n");
}

void CGdAspectClanMember::SetGroupID(uint32_t id) {
  // Setting the same id again notifies nobody. Otherwise the id is stored before the call, so a
  // listener that reads GetGroupID sees the new value; the old one is not passed on.
  if (id == m_groupId) return;
  m_groupId = id;
  m_listeners.Notify([this](CGdAspectClanMemberListener& l) { l.OnGroupIdChanged(this); });
}

void AiRegisterClanMemberAspect(SGdPlugins& plugins) {
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeClanMember,
                             [](CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                CGdListenerLoadSaveLoad* load) -> CGdAspect* {
                               return new CGdAspectClanMember(owner, in, mode, load);
                             });
}
