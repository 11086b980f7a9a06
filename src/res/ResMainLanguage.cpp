// The localized texts of CResMain: the language name, the language file of
// each data folder and the tag-keyed text tables.

#include <limits>

#include "base/DbgAssert.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/HwDatabase.h"
#include "base/StringConversion.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "res/ResMain.h"
#include "res/ResMainLoad.h"

namespace {

// The name becomes part of a file name: anything but a plain word (say, a
// path) is not taken.
bool IsPlainLanguageName(const std::string& name) {
  // The loop below finds nothing wrong with an empty name, so it has to be refused here.
  if (name.empty()) return false;
  for (char c : name) {
    // The ranges are spelled out in ASCII, so the result doesn't depend on the locale. Dots,
    // slashes and spaces all fail: "pt-BR" passes, "..\x" is refused at its first character.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-';
    if (!plain) return false;
  }
  return true;
}

// u32 id, wide description, wide name.
struct SStandardEntry {
  // The id is taken in the initializer list, before the body reads the strings. The description is
  // stored ahead of the name, so swapping the two reads would exchange the texts.
  explicit SStandardEntry(CBaseStreamInput& in) : id(StreamRead<uint32_t>(in)) {
    StreamReadWString(in, description);
    StreamReadWString(in, name);
  }
  uint32_t id;
  std::u16string description;
  std::u16string name;
};

// The record of the id, or null; ids too wide for the table's key match nothing.
template <class Table>
typename Table::mapped_type* FindRecord(Table& table, uint32_t id) {
  using Key = typename Table::key_type;
  // Without this test the cast below would wrap: with a 16-bit key, id 65537 would become 1 and
  // its text would land on record 1.
  if (id > std::numeric_limits<Key>::max()) return nullptr;
  const auto it = table.find(static_cast<Key>(id));
  return it == table.end() ? nullptr : &it->second;
}

// Name and description of records already loaded; entries of other ids are dropped.
template <class Table>
void LoadStandardTexts(CCnkFileInput& file, uint16_t chunk, Table& table) {
  ResForEachRecord(file, chunk, 1, [&](CBaseStreamInput& in) {
    // The entry is read in full before the lookup. An unknown id must still use up its bytes, or
    // the next entry would start in the middle of this one.
    const SStandardEntry entry(in);
    if (auto* record = FindRecord(table, entry.id)) record->SetTexts(entry.name, entry.description);
  });
}

}  // namespace

// Starts from "english" and replaces it with each acceptable name attribute found, so the last one
// wins. A missing file, a failed parse or a missing Language node returns the default.
std::string CResMain::LoadLanguage() const {
  static const char* const kLanguageXml = ".\\base\\sound\\speech\\language.xml";
  std::string name = "english";
  try {
    if (!CFsFileSystem::Instance()->FileExists(kLanguageXml)) return name;
    CXmlFile xml(kLanguageXml);
    if (!xml.IsLoaded()) return name;
    CXmlHandle handle(xml);
    if (!handle.GetNode() || !handle.ToChild("Language")) return name;
    do {
      // In a do-while loop, continue jumps to the condition, so ToNext still moves past the
      // comment node.
      if (handle.IsComment()) continue;
      std::string value;
      // A missing or refused value keeps the earlier name: "german" followed by "a/b" stays
      // "german".
      if (handle.GetAttribute("name", value) && IsPlainLanguageName(value)) name = value;
    } while (handle.ToNext());
  } catch (const std::exception&) {
    // An unreadable file leaves the name found so far.
  }
  return name;
}

// Record texts are only attached to records already in the tables, so those must be filled first;
// the two string tables gain entries here. A missing chunk is passed over, while a read failure
// leaves as an error naming the file and chunk.
void CResMain::LoadLanguageFile(CCnkFileInput& file) {
  LoadStandardTexts(file, 9018, m_abilities);
  LoadStandardTexts(file, 9035, m_buildingsNPC);
  LoadStandardTexts(file, 9036, m_buildingsRTS);
  LoadStandardTexts(file, 9037, m_buildingUpgrades);
  // Dialog strings: the first entry of a tag wins.
  ResForEachRecord(file, 9050, 1, [&](CBaseStreamInput& in) {
    SResLocaString entry;
    entry.Read(in);
    // emplace doesn't touch an existing key. Tags are uppercased first, so "Npc_Hi" and "NPC_HI"
    // are one entry and the second is dropped, also when it comes from a later call.
    m_stringsDialog.emplace(StringToUpper(entry.Tag), entry);
  });
  LoadStandardTexts(file, 9039, m_itemEquipment);
  ResForEachRecord(file, 9051, 1, [&](CBaseStreamInput& in) {
    const uint32_t id = StreamRead<uint32_t>(in);
    const uint8_t first = StreamRead<uint8_t>(in);
    const uint8_t second = StreamRead<uint8_t>(in);
    std::u16string text;
    StreamReadWString(in, text);
    // Looked up only after all four fields are read, which keeps the stream aligned when the id is
    // unknown.
    if (auto* base = FindRecord(m_itemGenericBases, id)) base->SetLanguageData(first, second, text);
  });
  ResForEachRecord(file, 9052, 1, [&](CBaseStreamInput& in) {
    const uint32_t id = StreamRead<uint32_t>(in);
    const uint8_t first = StreamRead<uint8_t>(in);
    const uint8_t second = StreamRead<uint8_t>(in);
    SResPrefixText form;
    form.Value = StreamRead<uint8_t>(in);
    StreamReadWString(in, form.Text);
    if (auto* prefix = FindRecord(m_itemGenericPrefixes, id)) prefix->SetText(first, second, form);
  });
  LoadStandardTexts(file, 9053, m_itemGenericSuffixes);
  LoadStandardTexts(file, 9040, m_itemMisc);
  LoadStandardTexts(file, 9057, m_itemSets);
  LoadStandardTexts(file, 9041, m_objects);
  ResForEachRecord(file, 9048, 1, [&](CBaseStreamInput& in) {
    const uint32_t id = StreamRead<uint32_t>(in);
    std::u16string texts[3];
    for (std::u16string& t : texts) StreamReadWString(in, t);
    if (auto* quest = FindRecord(m_quests, id)) quest->SetTexts(texts[0], texts[1], texts[2]);
  });
  LoadStandardTexts(file, 9042, m_resources);
  // Skill entries carry a third string after the standard two, hence their own reader and chunk
  // type 2; a type 1 chunk under this id is ignored.
  ResForEachRecord(file, 9043, 2, [&](CBaseStreamInput& in) {
    const SStandardEntry entry(in);
    std::u16string itemType;
    StreamReadWString(in, itemType);
    if (auto* skill = FindRecord(m_skills, entry.id)) skill->SetTexts(entry.name, entry.description, itemType);
  });
  LoadStandardTexts(file, 9044, m_spells);
  LoadStandardTexts(file, 9045, m_unitsHero);
  LoadStandardTexts(file, 9046, m_unitsNPC);
  LoadStandardTexts(file, 9047, m_unitsRTS);
  LoadStandardTexts(file, 9055, m_unitUpgrades);
  // Interface strings: the last entry of a tag wins.
  ResForEachRecord(file, 9003, 1, [&](CBaseStreamInput& in) {
    SResLocaString entry;
    entry.Read(in);
    // Assignment replaces an earlier entry, so a file loaded later overrides the interface strings
    // of one loaded before it.
    m_stringsUI[StringToUpper(entry.Tag)] = entry;
  });
}

namespace {

using StringTable = CResMain::Table<std::string, SResLocaString>;

// Returns a reference into the table, not a copy. The tag is uppercased because the loader stores
// its keys that way.
const SResLocaString& GetString(const StringTable& table, const std::string& tag, const char* getter) {
  const auto it = table.find(StringToUpper(tag));
  if (it != table.end()) return it->second;
  // The message shows the tag as the caller wrote it.
  BaseAssertMsg("ResMain", __LINE__, "", "CResMain::%s: illegal request (Tag: %s)", getter, tag.c_str());
  // Static, so the returned reference outlives the call; unknown tags of both tables share this
  // one object.
  static const SResLocaString empty{};
  return empty;
}

}  // namespace

const SResLocaString& CResMain::StringGetUI(const std::string& tag) const {
  return GetString(m_stringsUI, tag, "StringGetUI");
}

const SResLocaString& CResMain::StringGetDialog(const std::string& tag) const {
  return GetString(m_stringsDialog, tag, "StringGetDialog");
}

// Tests for a tag without the assertion that StringGetUI raises on a miss.
bool CResMain::StringExistsUI(const std::string& tag) const { return m_stringsUI.count(StringToUpper(tag)) != 0; }

bool CResMain::StringExistsDialog(const std::string& tag) const {
  return m_stringsDialog.count(StringToUpper(tag)) != 0;
}

// A miss raises no assertion here but shows up in the text itself: an unknown "ui_ok" yields "TAG
// NOT FOUND: ui_ok".
std::u16string CResMain::GetLocalizedText(const std::string& tag) const {
  const auto it = m_stringsUI.find(StringToUpper(tag));
  if (it == m_stringsUI.end()) return u"TAG NOT FOUND: " + AnsiToWide(tag);
  return it->second.GetText();
}

bool CResMain::LoadAtStartup() {
  try {
    // Called for its effect alone; the returned pointer isn't needed. A std::exception thrown on
    // the way is logged and turned into false.
    Instance();
    return true;
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->Log(kLogError, "Res", std::string("The game data could not be loaded: ") + e.what());
    return false;
  }
}

void CResMain::InstallHardwareTextLookup() {
  SetHardwareTextLookup([](const std::string& tag, std::u16string& text) {
    // Asked first so that a lookup made before the instance exists answers false instead of going
    // through Instance().
    if (!HasInstance()) return false;
    const CResMain* db = Instance();
    // Keeps an unknown tag from reaching the assertion in StringGetUI; text is then left as the
    // caller passed it.
    if (!db->StringExistsUI(tag)) return false;
    text = db->StringGetUI(tag).GetText();
    return true;
  });
}
