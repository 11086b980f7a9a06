/*
 * Keeps an ordered list of member tags under a group's own tag and walks the entities that such
 * tags name. The own tag sits in an NPC tag aspect, apart from the members in m_tags, and changes
 * to the members are reported to the registry. The iterator copies the tags when it is built and
 * resolves them through the registry one by one in Next, so members added during a walk are not
 * visited.
 */
#include "gd/entity/GdScriptGroup.h"

#include <algorithm>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"

CGdScriptGroup::CGdScriptGroup(const std::string& tag) : CGdEntity(kGdCategoryScriptGroup, 0) {
  new CGdAspectNPCTag(this, tag);
}

CGdScriptGroup::CGdScriptGroup(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntity(kGdCategoryScriptGroup, 0, in, mode, load) {
  // The base constructor has already read the entity part; from here the reads must mirror the
  // order in Save.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) GdThrowUnhandledVersion("CGdScriptGroup::CGdScriptGroup", version, kVersion);
  const uint16_t count = StreamRead<uint16_t>(in);
  // Requires at least 4 bytes per tag before the list is sized: a count of 3 needs 12 bytes left
  // in the stream.
  StreamCheckRemaining(in, uint64_t{count} * 4);
  m_tags.resize(count);
  for (std::string& tag : m_tags) StreamReadString(in, tag);
}

// Members are matched as stored against the query in upper case: what AddTag
// stores always matches, a member a map record holds in lower case does not
// (the iterator still finds its entities, the registry ignoring case).
bool CGdScriptGroup::HasTag(const std::string& tag) const {
  return std::find(m_tags.begin(), m_tags.end(), StringToUpper(tag)) != m_tags.end();
}

void CGdScriptGroup::AddTag(const std::string& tag) {
  // A duplicate changes nothing, so the registry is not told either.
  if (HasTag(tag)) return;
  m_tags.push_back(StringToUpper(tag));
  NoteMembersChanged();
}

void CGdScriptGroup::RemoveTag(const std::string& tag) {
  const auto it = std::find(m_tags.begin(), m_tags.end(), StringToUpper(tag));
  if (it == m_tags.end()) return;
  m_tags.erase(it);
  NoteMembersChanged();
}

void CGdScriptGroup::NoteMembersChanged() {
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NoteScriptTagsChanged();
}

void CGdScriptGroup::SetTag(const std::string& tag) {
  // A group without the aspect stays without one. The old aspect is deleted before its replacement
  // is created, so the two never coexist.
  if (!HasAspect(kGdAspectTypeNPCTag)) return;
  DeleteAspect(kGdAspectTypeNPCTag);
  new CGdAspectNPCTag(this, tag);
}

CGdTarget CGdScriptGroup::GetTarget() const {
  CGdTarget target;
  target.InitEntity(kGdCategoryScriptGroup, GetId(), 0.0f, 0.0f);
  return target;
}

void CGdScriptGroup::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntity::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  // The count is 16 bits wide here, as the loading constructor expects, while the checksum writes
  // 32 bits.
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_tags.size()));
  for (const std::string& tag : m_tags) StreamWriteString(out, tag);
}

void CGdScriptGroup::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntity::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_tags.size()));
  for (const std::string& tag : m_tags) StreamWriteString(out, tag);
}

void CGdScriptGroup::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The qualified call leaves the member tags out of this value; they are listed as lines of their
  // own below.
  CGdEntity::ComputeChecksum(crc);
  out.Write("# CGdScriptGroup #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntity::DumpDesync(out);
  GdDumpLine(out, "GroupSize", static_cast<uint32_t>(m_tags.size()));
  for (const std::string& tag : m_tags) GdDumpLine(out, "Tag", tag);
  out.Write("# \\CGdScriptGroup #\n");
}

// --- the walk ------------------------------------------------------------------------

CGdScriptTagIterator::CGdScriptTagIterator(const std::string& tag) : m_registry(GetGdIdAdministration()) {
  // A tag that resolves to nothing leaves the list empty, so Next returns null at once.
  CGdEntity* entity = m_registry ? m_registry->GetEntityByScriptTag(tag) : nullptr;
  if (!entity) return;
  if (const auto* group = dynamic_cast<const CGdScriptGroup*>(entity)) {
    m_tags = group->GetTags();
  } else {
    // Only the tag is kept, not the entity, so Next looks it up afresh and does not return a
    // pointer that has gone stale.
    m_tags.push_back(tag);
  }
}

CGdEntity* CGdScriptTagIterator::Next() {
  while (m_registry && m_cursor < m_tags.size()) {
    // The cursor moves on before the result is tested, so an unresolved tag is skipped and does
    // not end the walk: if the second of three tags names nothing, the first and third are still
    // returned.
    if (CGdEntity* entity = m_registry->GetEntityByScriptTag(m_tags[m_cursor++])) return entity;
  }
  return nullptr;
}
