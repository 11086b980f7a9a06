/*
 * Keeps the conversation state of one entity and passes changes on to that entity's listeners.
 * Building a new dialog, switching the flag and setting the type end in Tell; loading and changes
 * to the participants do not. Save and the loading constructor have to agree on the field order.
 * EndDialog hands out idle job chains through the plug-in record and the id registry and leaves
 * the dialog's own fields as they are.
 */
#include "gd/aspect/GdAspectDialog.h"

#include <algorithm>
#include <memory>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"

CGdAspectDialog::CGdAspectDialog(CGdEntity* owner, uint32_t dialogType)
    : CGdAspect(owner, kGdAspectTypeDialog), m_type(dialogType) {
  Tell();
}

CGdAspectDialog::CGdAspectDialog(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeDialog, in, mode, load), m_type(0) {
  // In a mode without a body the dialog stays at type 0, enabled and without participants.
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) GdThrowUnhandledVersion("CGdAspectDialog::CGdAspectDialog", version, kVersion);
  m_type = StreamRead<uint8_t>(in);
  m_enabled = StreamRead<uint32_t>(in);
  const uint16_t count = StreamRead<uint16_t>(in);
  // Four bytes an id: a count of 3 needs 12 bytes left. Checking first refuses a bad count before
  // the list grows.
  StreamCheckRemaining(in, uint64_t{count} * 4);
  for (uint16_t i = 0; i < count; ++i) m_participants.push_back(StreamRead<uint32_t>(in));
}

void CGdAspectDialog::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint32_t>(out, m_enabled);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_participants.size()));
  for (uint32_t id : m_participants) StreamWrite<uint32_t>(out, id);
}

void CGdAspectDialog::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint32_t>(out, m_enabled);
}

void CGdAspectDialog::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectDialog #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  GdDumpLine(out, "Type", m_type);
  GdDumpLine(out, "Enabled", static_cast<int32_t>(m_enabled));
  out.Write("# \\AspectDialog #\n");
}

void CGdAspectDialog::Tell() {
  // A null owner, or one that is not positioned, fails the cast and nobody is told.
  if (const auto* owner = dynamic_cast<CGdEntityPositioned*>(GetOwner())) {
    owner->NotifyPositioned(
        [owner](CGdEntityPositionedListener& l) { l.OnDialogChanged(const_cast<CGdEntityPositioned*>(owner)); });
  }
}

void CGdAspectDialog::Enable() {
  m_enabled = 1;
  Tell();
}

void CGdAspectDialog::Disable() {
  m_enabled = 0;
  Tell();
}

void CGdAspectDialog::SetType(uint32_t dialogType) {
  m_type = dialogType;
  Tell();
}

void CGdAspectDialog::RemoveParticipant(uint32_t figure) {
  // AddParticipant accepts duplicates, so removing 5 from 5, 7, 5 leaves 7, 5. An absent id
  // changes nothing.
  const auto it = std::find(m_participants.begin(), m_participants.end(), figure);
  if (it != m_participants.end()) m_participants.erase(it);
}

void CGdAspectDialog::EndDialog() {
  const GdIdleChainCreator createIdle = GdGetPlugins().createIdleChain;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!createIdle || !registry) return;
  auto idle = [createIdle](CGdEntity* e) {
    // Null and entities that are not figures fail the cast and are passed over.
    auto* figure = dynamic_cast<CGdFigure*>(e);
    if (figure && figure->IsAlive()) figure->GetJobManager().SetNextJobChain(createIdle(*figure), false);
  };
  // The loop runs over a copy, so a chain change that alters m_participants cannot invalidate the
  // iteration.
  const std::vector<uint32_t> participants = m_participants;
  for (uint32_t id : participants) idle(registry->GetEntity(id));
  idle(GetOwner());
}
