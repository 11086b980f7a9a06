#include "script/conditions/ScriptConditionDialog.h"

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "script/LuaBind.h"
#include "script/ScriptMain.h"

// The texts each class registers under (kept as pointers by the lists, so
// they are literals).
struct CScriptConditionDialog::SLabels {
  const char* name;
  const char* playerDestroy;
  const char* savePlayer;
  const char* saveAdministration;
  const char* loadPlayer;
  const char* loadAdministration;
};

namespace {
#define MB2_DIALOG_LABELS(C)                                                                               \
  {                                                                                                        \
    C, C "::OnPlayerDestroy", C "::Save/CGdPlayerListener", C "::Save/CGdIdAdministrationListener",          \
        C "::" C "/CGdPlayerListener", C "::" C "/CGdIdAdministrationListener"                             \
  }
// By type id - 30.
const CScriptConditionDialog::SLabels kLabels[] = {
    MB2_DIALOG_LABELS("CScriptConditionDialogSelected"),
    MB2_DIALOG_LABELS("CScriptConditionDialogStarted"),
    MB2_DIALOG_LABELS("CScriptConditionDialogStopped"),
};
#undef MB2_DIALOG_LABELS

bool IsPlayerCategory(uint32_t category) { return category == kGdCategoryPlayer || category == kGdCategoryAiClan; }
}  // namespace

const CScriptConditionDialog::SLabels& CScriptConditionDialog::Labels() const {
  return kLabels[GetType() - CScriptConditionDialogSelected::kType];
}

int32_t CScriptConditionDialog::ClampAnswerId(int32_t answerId) {
  return static_cast<uint32_t>(answerId) <= 9999u ? answerId : -1;
}

CScriptConditionDialog::CScriptConditionDialog(uint32_t type, const std::string& player, const std::string& tag,
                                               int32_t answerId)
    : CScriptCondition(type), m_answerId(answerId), m_player(player), m_tag(StringToUpper(tag)) {
  Wait(Labels().name);
}

CScriptConditionDialog::CScriptConditionDialog(uint32_t type, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load)
    : CScriptCondition(type, in) {
  StreamRead<uint8_t>(in);
  if (type == CScriptConditionDialogSelected::kType) m_answerId = StreamRead<int32_t>(in);
  StreamReadString(in, m_player);
  StreamReadString(in, m_tag);
  // Our relinking service numbers each listener object once: the number
  // stands in the slot of the list that held the condition, 0 in the other.
  const uint32_t playerNumber = StreamRead<uint32_t>(in);
  const uint32_t administrationNumber = StreamRead<uint32_t>(in);
  if (load && (playerNumber || administrationNumber)) {
    load->ReadSinkPointer(static_cast<CGdPlayerListener*>(this),
                          playerNumber ? Labels().loadPlayer : Labels().loadAdministration);
  }
  // The id administration's list is not carried by the relinking service:
  // a waiting condition enters it again itself.
  if (administrationNumber) Wait(Labels().loadAdministration);
}

// Leaving the lists is the listener root's work: it knows every list the
// condition stands in, also those a savegame put it into.
CScriptConditionDialog::~CScriptConditionDialog() = default;

void CScriptConditionDialog::Wait(const char* label) {
  if (CGdIdAdministration* registry = GetGdIdAdministration()) {
    if (!registry->HasListener(this)) registry->AddListener(this, label);
  }
}

bool CScriptConditionDialog::IsWaitingForPlayer() const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && registry->HasListener(this);
}

CGdPlayer* CScriptConditionDialog::GetPlayer() const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  auto* player = registry ? dynamic_cast<CGdPlayer*>(registry->GetEntityByScriptTag(m_player)) : nullptr;
  return player && player->GetPlayerListeners().Contains(this) ? player : nullptr;
}

void CScriptConditionDialog::OnScriptTagAdded(const char* tag, uint32_t entityId) {
  if (m_player != tag) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  // Only a player has the events: another kind of entity under the tag
  // leaves the condition waiting.
  CGdEntity* entity = registry->GetEntity(entityId);
  auto* player = dynamic_cast<CGdPlayer*>(entity);
  if (!player || !IsPlayerCategory(entity->GetCategory())) return;
  player->AddListener(this, Labels().name);
  registry->RemoveListener(this);
}

// The player going is the one that told: the condition leaves it even when
// its tag no longer finds it, and waits for the next player of the tag.
void CScriptConditionDialog::OnPlayerDestroyed(CGdPlayer* player) {
  if (player) player->RemoveListener(this);
  Wait(Labels().playerDestroy);
}

void CScriptConditionDialog::OnDialogAnswer(CGdPlayer*, const std::string&, uint32_t value) {
  if (GetType() == CScriptConditionDialogSelected::kType && static_cast<int32_t>(value) == m_answerId) {
    m_fulfilled = 1;
  }
}

void CScriptConditionDialog::OnDialogStarted(CGdPlayer*, const std::string& playerTag, const std::string& npcTag) {
  if (GetType() != CScriptConditionDialogStarted::kType || StringToUpper(npcTag) != m_tag) return;
  // The interface enters conversation mode through this call only.
  if (CScriptMain* main = ScriptGetMain()) main->DialogBegin(playerTag, npcTag);
  m_fulfilled = 1;
}

void CScriptConditionDialog::OnDialogStopped(CGdPlayer*, const std::string&, const std::string& npcTag) {
  if (GetType() == CScriptConditionDialogStopped::kType && StringToUpper(npcTag) == m_tag) m_fulfilled = 1;
}

uint32_t CScriptConditionDialog::IsFulfilled() const {
  // The evaluation reads through the const interface; the latch it clears
  // belongs to this (non-const) object.
  auto& self = const_cast<CScriptConditionDialog&>(*this);
  const uint32_t read = m_fulfilled;
  self.m_previous = read;
  if (read == 1) self.m_fulfilled = 0;
  return read;
}

void CScriptConditionDialog::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  std::string text = "(Player = '" + m_player + "', Tag = '" + m_tag + "'";
  if (GetType() == CScriptConditionDialogSelected::kType) text += ", AnswerID = " + std::to_string(m_answerId);
  out.Write(text + ")");
}

void CScriptConditionDialog::WriteFields(CBaseStreamOutput& out) const {
  if (GetType() == CScriptConditionDialogSelected::kType) StreamWrite<int32_t>(out, m_answerId);
  StreamWriteString(out, m_player);
  StreamWriteString(out, m_tag);
}

void CScriptConditionDialog::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  WriteFields(out);
}

void CScriptConditionDialog::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
  const bool waiting = IsWaitingForPlayer();
  const bool attached = !waiting && GetPlayer();
  uint32_t number = 0;
  CScriptMain* main = ScriptGetMain();
  if (CGdListenerLoadSaveSave* save = main ? main->GetSaveRelink() : nullptr; save && (waiting || attached)) {
    number = save->SaveSinkInfo(static_cast<const CGdPlayerListener*>(this),
                                attached ? Labels().savePlayer : Labels().saveAdministration);
  } else if (waiting || attached) {
    // Without the service (a chunk written on its own) the slot still says
    // which list held the condition.
    number = 1;
  }
  StreamWrite<uint32_t>(out, attached ? number : 0);
  StreamWrite<uint32_t>(out, waiting ? number : 0);
}

std::unique_ptr<CScriptCondition> CreateScriptConditionDialog(uint32_t type, CBaseStreamInput& in,
                                                              CGdListenerLoadSaveLoad* load) {
  switch (type) {
    case CScriptConditionDialogSelected::kType:
      return std::make_unique<CScriptConditionDialogSelected>(in, load);
    case CScriptConditionDialogStarted::kType:
      return std::make_unique<CScriptConditionDialogStarted>(in, load);
    case CScriptConditionDialogStopped::kType:
      return std::make_unique<CScriptConditionDialogStopped>(in, load);
    default:
      return nullptr;
  }
}

void ScriptBindDialogConditions(CLuaBindings& b) {
  using S = std::string;
  b.Class<CScriptConditionDialogSelected>("CScriptConditionDialogSelected")
      .Base<CScriptCondition>()
      .Constructor<S, S, int32_t>([](const S& player, const S& tag, int32_t answer) {
        return std::make_unique<CScriptConditionDialogSelected>(player, tag, answer);
      });
  b.Class<CScriptConditionDialogStarted>("CScriptConditionDialogStarted")
      .Base<CScriptCondition>()
      .Constructor<S, S>(
          [](const S& player, const S& tag) { return std::make_unique<CScriptConditionDialogStarted>(player, tag); });
  b.Class<CScriptConditionDialogStopped>("CScriptConditionDialogStopped")
      .Base<CScriptCondition>()
      .Constructor<S, S>(
          [](const S& player, const S& tag) { return std::make_unique<CScriptConditionDialogStopped>(player, tag); });
}
