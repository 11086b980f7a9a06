/*
 * Turns campaign events and scripted lines into queued outcries and shows the front one on a
 * single label until its timer runs out. The Add methods and the listener callbacks each fill an
 * SOutcryEntry and pass it to AddEntry, which shows it at once only if the queue was empty.
 * ShowEntry plays speech or sound, writes the label and log and arms a timer; OnTimer then drops
 * the front, sorts the rest by priority and shows the next. Cut-scene mode, the keep-first flag
 * and the logged flag decide whether the front is hidden, repeated or logged, so changes to one
 * must consider the others.
 */
#include "gui/GUIOutcryLayer.h"

#include <algorithm>
#include <cmath>

#include "base/BaseFormat.h"
#include "base/BaseStream.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMiniMapAlerts.h"
#include "gui/GUISpeech.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemGenericPrefix.h"
#include "res/ResItemGenericSuffix.h"
#include "res/ResItemMisc.h"
#include "res/ResMain.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "ui/UIDesktop.h"
#include "ui/UILayoutFile.h"
#include "ui/UITimerManager.h"

namespace {

// Bits of a quest's notice flags, each allowing one kind of notice: flags of 0x05 announce the
// start and the solving but not the kills in between.
constexpr uint32_t kQuestFlagNew = 0x01;
constexpr uint32_t kQuestFlagKills = 0x02;
constexpr uint32_t kQuestFlagSolved = 0x04;

// An entry left at its default kind counts as speech too: it gets speech text, may mark the
// minimap and survives the start of a cut-scene.
bool IsSpeechKind(int32_t kind) { return kind == kOutcrySpeech || kind == kOutcryDefault; }

// The label text and the interface sound of a record.
std::u16string OutcryText(const SOutcryEntry& e, const char** sound) {
  *sound = nullptr;
  // Kinds that leave the sound null show silently; ShowEntry tests the pointer before it plays
  // anything.
  switch (e.Kind) {
    case kOutcrySpeech:
    case kOutcryDefault:
      return BuildOutcrySpeechText(e.SpeakerName, e.Color, GetOutcrySpeechWords(e.TextTag, e.Text));
    case kOutcryLvlUpAvatar:
      *sound = "base/sound/07_ui/ui_avatar_level_up.wav";
      return BuildOutcryAvatarLevelUpText();
    case kOutcryLvlUpHeroes:
      *sound = "base/sound/07_ui/ui_party_level_up.wav";
      return BuildOutcryHeroesLevelUpText();
    case kOutcryLvlUpRTS:
      *sound = "base/sound/07_ui/ui_all_level_up.wav";
      return BuildOutcryRTSLevelUpText();
    case kOutcryQuestSolved:
      *sound = "base/sound/07_ui/ui_quest_success.wav";
      return BuildOutcryQuestSolvedText(e.QuestName);
    case kOutcryXPGained:
      *sound = "base/sound/07_ui/ui_got_xp.wav";
      return BuildOutcryXPText(e.Amount);
    case kOutcryQuestNew:
      *sound = "base/sound/07_ui/ui_new_quest.wav";
      return BuildOutcryQuestNewText(e.QuestName);
    case kOutcryQuestKillCount: return BuildOutcryKillCountText(e.UnitName, e.KillCount, e.KillTarget);
    case kOutcryQuestReward: return BuildOutcryQuestRewardText(e.RewardName);
    case kOutcryBindstoneClaimed:
      *sound = "base/sound/07_ui/ui_bindstone_activate.wav";
      return BuildOutcryBindstoneText(e.StoneName);
    case kOutcryItemReceived: return BuildOutcryItemText(e.ItemName, e.ItemCount);
    case kOutcrySavegameSaved: return BuildOutcrySavegameText();
    case kOutcryGameOver: return BuildOutcryTagText(e.TextTag);
    // An unknown kind yields an empty text instead of failing.
    default: return std::u16string();
  }
}

// Counts of 0 and 1 give the bare name; a count of 3 turns "Potion" into "Potion (3)".
std::u16string RewardName(const std::u16string& name, uint32_t count) {
  return count >= 2 ? FormatPositional(u"%1% (%2%)", {name, count}) : name;
}

}  // namespace

// Delegating lets one parsed layout serve both the base class, which needs its root, and the label
// lookup, which needs its path. The temporary lives until the delegated constructor has finished.
CGUIOutcryLayer::CGUIOutcryLayer(CGUIGameWidget* widget, CGUIMiniMap* miniMap)
    : CGUIOutcryLayer(widget, miniMap, CUILayoutFile(kLayout, false, "GUI")) {}

CGUIOutcryLayer::CGUIOutcryLayer(CGUIGameWidget* widget, CGUIMiniMap* miniMap, CUILayoutFile&& layout)
    : CUIScreenLayer(nullptr, layout.Root()), m_widget(widget), m_miniMap(miniMap) {
  // The label must be found before SetDefaultProperties runs, since that method dereferences it
  // unchecked.
  m_label = &UIRequireWidget(*this, layout.GetPath(), kLabel);
  SetDefaultProperties();
}

CGUIOutcryLayer::~CGUIOutcryLayer() {
  if (IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr) speech->StopStream();
  // The timer manager may already be gone at shutdown, so its existence is checked before the
  // pending timer is taken back.
  if (m_displayTimer != 0 && CUITimerManager::HasInstance()) CUITimerManager::Instance()->RemoveTimer(m_displayTimer);
  Unregister();
}

void CGUIOutcryLayer::SetDefaultProperties() {
  SetVisible(0);
  m_label->SetBackgroundColor(0xA0141414);
  m_label->SetFontColor(0xFFFFFFFF);
  m_cutsceneMode = 0;
  m_locked = 0;
  m_noTimeout = 0;
  m_keepFirst = 0;
  // Without a local player the layer registers nowhere and still works for entries handed to it
  // directly, such as scripted lines.
  if (CGdPlayerBase* player = m_widget ? m_widget->GetLocalPlayer() : nullptr) {
    m_localPlayerId = player->GetId();
    m_player = player;
    if (auto* full = dynamic_cast<CGdPlayer*>(player)) {
      // The back pointer has to be set before registration, because the forwarding callbacks
      // dereference it without a check.
      m_playerNotices.layer = this;
      full->AddListener(&m_playerNotices, kRegistrant);
    }
    player->AddListener(static_cast<CGdPlayerBaseListener*>(this), kRegistrant);
    m_rpgData = dynamic_cast<CRPGData*>(player->GetRPGData());
    if (m_rpgData) m_rpgData->AddListener(this, kRegistrant);
  }
  // Lower values show first. Saving and game-over texts (0x7F) go before speech (0x80), and speech
  // before progress notices (0x81). The loop runs over all kinds from 2 to 12, so it covers the
  // default kind 10 as well.
  m_priorities[kOutcrySpeech] = 0x80;
  for (int32_t kind = kOutcryLvlUpAvatar; kind <= kOutcryItemReceived; ++kind) m_priorities[kind] = 0x81;
  m_priorities[kOutcrySavegameSaved] = 0x7F;
  m_priorities[kOutcryGameOver] = 0x7F;
}

// Undoes the registrations of SetDefaultProperties. The pointers are cleared at the end, so a
// second call, for example from the destructor after the player was destroyed, does nothing.
void CGUIOutcryLayer::Unregister() {
  if (m_player) {
    if (auto* full = dynamic_cast<CGdPlayer*>(m_player)) full->RemoveListener(&m_playerNotices);
    m_player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
  }
  if (m_rpgData) m_rpgData->RemoveListener(this);
  m_player = nullptr;
  m_rpgData = nullptr;
}

uint8_t CGUIOutcryLayer::GetPriority(int32_t kind) const {
  const auto it = m_priorities.find(kind);
  // Kinds without an entry in the table rank the same as speech.
  return it == m_priorities.end() ? 0x80 : it->second;
}

// Null when there was no local player at construction and again once that player has been
// destroyed; callers have to check.
CGdPlayerBase* CGUIOutcryLayer::LocalPlayer() const { return m_player; }
CRPGData* CGUIOutcryLayer::LocalRPGData() const { return m_rpgData; }

// Common start of the entries built here: kind and base priority are set, the other fields keep
// their defaults for the caller to fill.
SOutcryEntry CGUIOutcryLayer::Make(int32_t kind) const {
  SOutcryEntry entry;
  entry.Kind = kind;
  entry.Priority = GetPriority(kind);
  return entry;
}

// ---- Adding -------------------------------------------------------------------------------------

void CGUIOutcryLayer::AddOutcry(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                                uint32_t color, uint8_t priorityOffset, const std::string& mapTag) {
  SOutcryEntry entry = Make(kOutcrySpeech);
  // The sum wraps in eight bits, so an offset can also move a line forward: 0x80 + 0xFF gives
  // 0x7F, ahead of ordinary speech, while an offset of 2 gives 0x82, behind the progress notices.
  entry.Priority = static_cast<uint8_t>(GetPriority(kOutcrySpeech) + priorityOffset);
  entry.SpeakerTag = speakerTag;
  entry.TextTag = textTag;
  entry.Text = text;
  entry.Color = color;
  entry.MapTag = mapTag;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* speaker = registry && !speakerTag.empty() ? registry->GetEntityByScriptTag(speakerTag) : nullptr;
  // Name and gender are resolved now and stored, so the line can still be shown if the speaker no
  // longer exists when its turn comes. If the tag finds nobody the name stays empty, and ShowEntry
  // then looks for no speech file.
  if (speaker) {
    entry.SpeakerName = GetEntityDisplayName(speaker, LocalPlayer());
    const auto* figure = dynamic_cast<const CGdFigure*>(speaker);
    entry.SpeakerFemale = figure && (figure->GetFlags() & CGdFigure::kFlagFemale) ? 1 : 0;
  }
  AddEntry(entry);
}

void CGUIOutcryLayer::AddGameOverText(const std::string& textTag) {
  SOutcryEntry entry = Make(kOutcryGameOver);
  entry.TextTag = textTag;
  AddEntry(entry);
}

void CGUIOutcryLayer::AddSavegameSaved() { AddEntry(Make(kOutcrySavegameSaved)); }

void CGUIOutcryLayer::AddEntry(const SOutcryEntry& entry) {
  // While locked, new outcries are dropped, not postponed. Those already queued keep running, and
  // Load is not affected because it fills the queue directly.
  if (m_locked) return;
  m_queue.push_back(entry);
  // Only an entry that finds the queue empty shows at once. Later ones wait for OnTimer even if
  // they rank higher, so the shown outcry is never cut short by an arrival.
  if (m_queue.size() == 1) {
    m_frontLogged = false;
    ShowEntry();
  }
}

// ---- Showing ------------------------------------------------------------------------------------

void CGUIOutcryLayer::ShowEntry() {
  // Also runs during a cut-scene: it then sets the label and the timer but plays no sound, logs
  // nothing and stays hidden.
  if (m_queue.empty()) return;
  const SOutcryEntry& entry = m_queue.front();
  float duration = kDefaultSeconds;
  if (!entry.SpeakerName.empty()) {
    IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr;
    const std::string path = FindSpeechFile(entry.SpeakerFemale, entry.TextTag, ".mp3");
    float seconds = 0;
    if (speech && speech->GetLength(path, seconds)) {
      // The speech's length replaces the default time even in a cut-scene, where the stream itself
      // is not played.
      duration = seconds;
      if (!m_cutsceneMode) {
        speech->FadeMusic(kSpeechMusicLevel, kMusicFadeRate);
        speech->PlayStream(path);
        // Remembered so that OnTimer fades the music back only if this layer lowered it.
        m_musicDimmed = true;
      }
    }
  }
  const char* sound = nullptr;
  const std::u16string text = OutcryText(entry, &sound);
  // Only speech kinds mark the map, and only if the tag leads to an entity that has a position.
  if (IsSpeechKind(entry.Kind) && !entry.MapTag.empty() && m_miniMap) {
    const CGdIdAdministration* registry = GetGdIdAdministration();
    const auto* marked =
        dynamic_cast<const CGdEntityPositioned*>(registry ? registry->GetEntityByScriptTag(entry.MapTag) : nullptr);
    if (marked) {
      m_miniMap->AddAlert(marked->GetPosition().x, marked->GetPosition().z, kGUIMiniMapAlertOutcry);
    }
  }
  if (sound && !m_cutsceneMode) {
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(sound, 1);
  }
  m_label->SetText(text);
  // An outcry shown again (at the game's start, after a cut-scene, at the
  // game's end) is in the log once.
  if (!m_cutsceneMode && !m_frontLogged) {
    if (CGUIMessageLog* log = m_widget ? m_widget->GetMessageLog() : nullptr) log->AddMessage(0, text);
    m_frontLogged = true;
  }
  // Showing the front again restarts its time, so the old timer must go first or it would still be
  // pending beside the new one. With the default 5 seconds the new timer gets (5.0 + 0.5) * 10 =
  // 55 ticks; a speech of 2.34 seconds gets 28.4, cut to 28. An id of 0 means no timer, and with
  // the timeout off the entry stays.
  if (m_displayTimer != 0) CUITimerManager::Instance()->RemoveTimer(m_displayTimer);
  // Ticks of the game's step counter: the line stays its speech's length
  // and half a second of game time, and waits while the game is paused.
  m_displayTimer = m_noTimeout ? 0
                               : CUITimerManager::Instance()->AddFrameTimer(
                                     static_cast<int32_t>(std::trunc((duration + 0.5f) * 10.0f)), 1);
  SetVisible(m_cutsceneMode ? 0 : 1);
  // An entry prepared while hidden has not been seen yet, so its timer must not remove it.
  m_keepFirst = m_cutsceneMode;
}

int32_t CGUIOutcryLayer::OnTimer(int32_t timerId) {
  // Timers that are not the display timer belong to the base class; the test for 0 keeps an unset
  // timer from matching.
  if (timerId == 0 || timerId != m_displayTimer) return CUIScreenLayer::OnTimer(timerId);
  m_displayTimer = 0;
  // The front is removed only if it was really on screen for its time. In a cut-scene, or with the
  // keep flag set, it stays and is shown again below.
  if (!m_cutsceneMode && !m_keepFirst && !m_queue.empty()) {
    m_queue.erase(m_queue.begin());
    m_frontLogged = false;
    if (m_musicDimmed) {
      if (IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr) speech->FadeMusic(1.0f, kMusicFadeRate);
      m_musicDimmed = false;
    }
  }
  // The flag protects the front for one timer run only; ShowEntry sets it again while a cut-scene
  // lasts.
  m_keepFirst = 0;
  // The sort brings another outcry first only when one ranks strictly before it.
  if (!m_queue.empty() && std::any_of(m_queue.begin() + 1, m_queue.end(), [&](const SOutcryEntry& e) {
        return e.Priority < m_queue.front().Priority;
      })) {
    // The front is about to change, so the logged mark of the old one must not pass to the new
    // one. On equal priority the front keeps its place and its mark.
    m_frontLogged = false;
  }
  // Stability keeps the order of arrival within one priority. If 0x81 A, 0x7F B and 0x81 C wait,
  // they show as B, A, C.
  std::stable_sort(m_queue.begin(), m_queue.end(),
                   [](const SOutcryEntry& a, const SOutcryEntry& b) { return a.Priority < b.Priority; });
  if (!m_queue.empty()) {
    ShowEntry();
  } else {
    SetVisible(0);
  }
  return 1;
}

// Switching on hides the layer while its timer goes on; each expiry then only prepares the front
// again. Switching off does not show anything by itself: the next ShowEntry does, normally from
// the pending timer.
void CGUIOutcryLayer::SetCutsceneMode(bool on) {
  m_cutsceneMode = on ? 1 : 0;
  m_keepFirst = 0;
  if (on) {
    if (IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr) speech->StopStream();
    // The bar that began restores the music at its end.
    m_musicDimmed = false;
    // A notice at the front is dropped when the cut-scene begins, whereas speech stays to be
    // repeated afterwards. Only the front is checked; notices further back remain queued.
    if (!m_queue.empty() && !IsSpeechKind(m_queue.front().Kind)) {
      m_queue.erase(m_queue.begin());
      m_frontLogged = false;
    }
  } else if (m_displayTimer != 0) {
    // The pending timer was armed before or during the cut-scene, so its next expiry must show the
    // front instead of removing it.
    m_keepFirst = 1;
  }
  SetVisible(0);
}

void CGUIOutcryLayer::ShowFirstEntry() {
  // Leaves the logged mark alone, so a front already in the message log is not written there
  // twice.
  if (!m_queue.empty()) ShowEntry();
}

void CGUIOutcryLayer::Clear() {
  // A running display timer is left in place: when it fires on an empty queue OnTimer just hides
  // the layer, and a new entry replaces it in ShowEntry.
  m_queue.clear();
  m_frontLogged = false;
  SetVisible(0);
}

// ---- Savegames ----------------------------------------------------------------------------------

void CGUIOutcryLayer::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_queue.size()));
  for (const SOutcryEntry& entry : m_queue) entry.Save(out);
}

void CGUIOutcryLayer::Load(CBaseStreamInput& in) {
  StreamRead<uint8_t>(in);
  // A record takes at least its version, kind, level, three string lengths
  // and colour.
  const uint32_t count = StreamReadCount(in, 20);
  // Records are collected here first, so a stream error in the middle leaves the queue unchanged.
  std::vector<SOutcryEntry> loaded;
  bool firstKept = false;
  for (uint32_t k = 0; k < count; ++k) {
    SOutcryEntry entry(in);
    // A saved notice or a closing text belongs to the game that was saved.
    if (entry.Kind == kOutcrySavegameSaved || entry.Kind == kOutcryGameOver) continue;
    // Becomes true only if the very first record passes the filter. If a saved notice came first
    // and speech second, the speech was not yet on screen and must still be logged.
    firstKept = firstKept || k == 0;
    loaded.push_back(std::move(entry));
  }
  // The first stored outcry was on screen when the game was saved: its line
  // comes back with the saved message log.
  if (m_queue.empty() && firstKept) m_frontLogged = true;
  // Loaded entries go behind those already queued, in stored order; sorting waits for the next
  // timer expiry.
  m_queue.insert(m_queue.end(), loaded.begin(), loaded.end());
}

// ---- Names --------------------------------------------------------------------------------------

std::string CGUIOutcryLayer::FindSpeechFile(uint32_t female, const std::string& textTag, const std::string& extension) {
  // Roots are tried in this order and the first hit wins, so a file under base is taken before one
  // of the same name under mod. For a female speaker and tag "x" the search starts with
  // "./base/sound/speech/female/x.mp3", then "./base/sound/speech/x.mp3".
  static const char* const kRoots[] = {"./base/sound/speech/", "./addon1/sound/speech/", "./addon2/sound/speech/",
                                       "./mod/sound/speech/"};
  const std::string name = textTag + extension;
  const std::string gender = female ? "female/" : "male/";
  std::string candidate;
  for (const char* root : kRoots) {
    for (const std::string& path : {root + gender + name, std::string(root) + name}) {
      candidate = path;
      if (CFsFileSystem::Instance()->FileExists(candidate)) return candidate;
    }
  }
  return candidate;
}

// Types 1 and 3 are looked up by itemId. Type 2 ignores it and joins the three parts named by the
// generic id. Unknown types and missing records give an empty name.
std::u16string CGUIOutcryLayer::GetItemName(uint32_t itemType, uint32_t itemId, const CResGenericItemID& generic) {
  if (itemType == 1) {
    const CResItemEquipment* item = ResFindItemEquipment(itemId);
    return item ? item->GetName() : std::u16string();
  }
  if (itemType == 3) {
    const CResItemMisc* item = ResFindItemMisc(itemId);
    return item ? item->GetName() : std::u16string();
  }
  if (itemType != 2) return std::u16string();
  const CResItemGenericBase* base = ResFindItemGenericBase(generic.BaseID);
  const CResItemGenericPrefix* prefix = ResFindItemGenericPrefix(generic.PrefixID);
  const CResItemGenericSuffix* suffix = ResFindItemGenericSuffix(generic.SuffixID);
  if (!base || !prefix || !suffix) return std::u16string();
  // The base item's two language numbers select the form of the prefix, and the returned value
  // decides the word order: nonzero puts the prefix after the base name, zero before it. The
  // suffix comes last in both.
  const SResPrefixText text = prefix->GetText(static_cast<uint8_t>(base->GetLanguageNumber1()),
                                              static_cast<uint8_t>(base->GetLanguageNumber2()));
  return text.Value != 0 ? base->GetLanguageText() + u" " + text.Text + u" " + suffix->GetName()
                         : text.Text + u" " + base->GetLanguageText() + u" " + suffix->GetName();
}

// ---- Notifications ------------------------------------------------------------------------------

void CGUIOutcryLayer::OnAvatarLevelUp(uint16_t level) {
  SOutcryEntry entry = Make(kOutcryLvlUpAvatar);
  entry.Level = level;
  AddEntry(entry);
}

void CGUIOutcryLayer::OnHeroLevelsRaised(uint16_t level) {
  SOutcryEntry entry = Make(kOutcryLvlUpHeroes);
  entry.Level = level;
  AddEntry(entry);
}

void CGUIOutcryLayer::OnExperienceChanged(uint32_t added) {
  if (added == 0) return;
  SOutcryEntry entry = Make(kOutcryXPGained);
  entry.Amount = added;
  AddEntry(entry);
}

void CGUIOutcryLayer::OnItemReceived(CRPGData& /*data*/, uint32_t type, uint32_t itemId, uint32_t count,
                                     const CResGenericItemID& generic) {
  SOutcryEntry entry = Make(kOutcryItemReceived);
  entry.ItemName = GetItemName(type, itemId, generic);
  entry.ItemCount = static_cast<uint16_t>(count);
  AddEntry(entry);
}

// State 1 announces a new quest whatever the old state was; solving is announced only for the step
// from 1 to 2. The solved flag also gates the rewards, since they are queued after the same check.
void CGUIOutcryLayer::OnQuestChanged(uint32_t questId, uint32_t oldState, uint32_t newState) {
  const SResQuest* quest = ResFindQuest(questId);
  if (!quest) return;
  const uint32_t flags = quest->GetNoticeFlags();
  if (newState == 1) {
    if ((flags & kQuestFlagNew) == 0) return;
    SOutcryEntry entry = Make(kOutcryQuestNew);
    entry.QuestName = quest->GetText1();
    AddEntry(entry);
    return;
  }
  if (oldState != 1 || newState != 2 || (flags & kQuestFlagSolved) == 0) return;
  SOutcryEntry solved = Make(kOutcryQuestSolved);
  solved.QuestName = quest->GetText1();
  AddEntry(solved);
  const CRPGData* data = LocalRPGData();
  if (!LocalPlayer() || !data) return;
  // Each reward becomes an entry of its own. They share the solved notice's priority, so the
  // stable sort keeps them behind it: two reward items and one misc item make four outcries in a
  // row.
  const auto reward = [this](const std::u16string& name, uint32_t count) {
    SOutcryEntry entry = Make(kOutcryQuestReward);
    entry.RewardName = RewardName(name, count);
    AddEntry(entry);
  };
  const auto& entries = data->GetQuests().GetEntries();
  if (const auto known = entries.find(questId); known != entries.end()) {
    for (const CResItemSlot& item : known->second.RewardItems) {
      reward(GetItemName(item.ItemType, item.ItemID, item.GenericItem), item.Count);
    }
  }
  for (const SResQuestItemCount& misc : quest->GetRewardMiscItems()) {
    const CResItemMisc* record = ResFindItemMisc(misc.ItemID);
    reward(record ? record->GetName() : std::u16string(), misc.Count);
  }
}

void CGUIOutcryLayer::OnKillCountChanged(uint32_t questId, const CResUnitID& unit, const SRPGKillCounter& counter) {
  const SResQuest* quest = ResFindQuest(questId);
  const CRPGData* data = LocalRPGData();
  if (!quest || !data || !LocalPlayer() || (quest->GetNoticeFlags() & kQuestFlagKills) == 0) return;
  SOutcryEntry entry = Make(kOutcryQuestKillCount);
  entry.UnitName = GetUnitDisplayName(unit, data);
  // The counts are copied at this moment, so each queued notice shows the state of its own kill,
  // such as 3 of 10, even if more follow before it appears.
  entry.KillCount = counter.Count;
  entry.KillTarget = counter.Target;
  AddEntry(entry);
}

void CGUIOutcryLayer::OnUnitLevelRaised(CGdPlayerBase* player) {
  // The notification names a player, and only the local one's progress is announced.
  if (!player || player != LocalPlayer()) return;
  SOutcryEntry entry = Make(kOutcryLvlUpRTS);
  entry.Level = player->GetUnitLevel();
  AddEntry(entry);
}

void CGUIOutcryLayer::OnTravelStoneActivated(CGdPlayer* player, CGdEntity* stone) {
  if (!player || player != LocalPlayer() || !stone) return;
  const auto* aspect = dynamic_cast<const CGdAspectTravelStone*>(stone->GetAspect(kGdAspectTypeTravelStone));
  // The tag doubles as the fallback name: if the string table is absent or does not know it, the
  // tag itself is shown.
  const std::string tag = aspect ? aspect->GetUITag() : std::string();
  SOutcryEntry entry = Make(kOutcryBindstoneClaimed);
  const CResMain* res = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  entry.StoneName = res && res->StringExistsUI(tag) ? res->StringGetUI(tag).GetText() : AnsiToWide(tag);
  AddEntry(entry);
}

void CGUIOutcryLayer::OnPlayerDestroyed(CGdPlayerBase* player) {
  // The id and the pointer must both match. Once the first notice has unregistered, a second one
  // for the same player is ignored, because the stored pointer is null.
  if (!player || player->GetId() != m_localPlayerId || player != m_player) return;
  Unregister();
}

void CGUIOutcryLayer::OnPlayerDestroyed(CGdPlayer* player) {
  // The cast selects the base overload; without it this method would call itself without end.
  OnPlayerDestroyed(static_cast<CGdPlayerBase*>(player));
}
