/*
 * Turns in-memory record tables into the bytes of a chunk file. GameDataFile and LanguageFileBytes
 * each hand their tables in a fixed sequence to a CFileBuilder, which collects chunks in one
 * writer and returns the finished image. Raw chunks go in last, after the tables. The Write
 * overloads fix the field order of the language entries.
 */
#include "resbuild/ResGameDataWriter.h"

#include "resbuild/ChunkWriter.h"

namespace resbuild {

namespace {

class CFileBuilder {
 public:
  explicit CFileBuilder(bool compress) : m_compress(compress) {}

  // An empty table adds nothing, so its chunk is absent rather than present with no records. A
  // chunk with an empty body has to come in through Raw, which has no such check.
  template <class T>
  void Table(uint16_t id, uint16_t type, const std::vector<T>& records) {
    if (!records.empty()) m_writer.Add(id, 0, type, ChunkBody(records), m_compress);
  }
  // Ids are not compared with the tables, so a raw chunk may repeat the id of a table and is then
  // added besides it. The compress setting applies here as well.
  void Raw(const std::vector<RawChunk>& chunks) {
    for (const RawChunk& c : chunks) m_writer.Add(c.id, c.subId, c.type, c.body, m_compress);
  }
  std::string Bytes() const { return m_writer.Bytes(); }

 private:
  bool m_compress;
  CTestChunkWriter m_writer;
};

void WString(CBaseStreamOutput& out, const std::u16string& s) { StreamWriteWString(out, s); }

}  // namespace

// The description goes before the name, the reverse of the struct's declaration. Both are the same
// string type, so swapping the two calls would still compile and silently exchange the texts.
void Write(CBaseStreamOutput& out, const LocaEntry& r) {
  StreamWrite<uint32_t>(out, r.id);
  WString(out, r.description);
  WString(out, r.name);
}

void Write(CBaseStreamOutput& out, const LocaSkill& r) {
  StreamWrite<uint32_t>(out, r.id);
  WString(out, r.description);
  WString(out, r.name);
  WString(out, r.itemType);
}

// No count is written: there are always three strings, and an empty one is still written, so each
// text keeps its position.
void Write(CBaseStreamOutput& out, const LocaQuest& r) {
  StreamWrite<uint32_t>(out, r.id);
  for (const std::u16string& t : r.texts) WString(out, t);
}

void Write(CBaseStreamOutput& out, const LocaGenericBase& r) {
  StreamWrite<uint32_t>(out, r.id);
  StreamWrite<uint8_t>(out, r.firstClass);
  StreamWrite<uint8_t>(out, r.secondClass);
  WString(out, r.text);
}

void Write(CBaseStreamOutput& out, const LocaGenericPrefix& r) {
  StreamWrite<uint32_t>(out, r.id);
  StreamWrite<uint8_t>(out, r.firstKey);
  StreamWrite<uint8_t>(out, r.secondKey);
  StreamWrite<uint8_t>(out, r.value);
  WString(out, r.text);
}

void Write(CBaseStreamOutput& out, const LocaString& r) {
  StreamWrite<uint8_t>(out, r.version);
  if (r.version != 1) return;
  StreamWriteString(out, r.tag);
  WString(out, r.text);
}

std::string GameDataFile(const GameData& d) {
  CFileBuilder b(d.compress);
  b.Table(9038, 1, d.abilities);
  b.Table(9007, 2, d.buildingsNPC);
  b.Table(9008, 4, d.buildingsRTS);
  b.Table(9033, 1, d.genericGroups);
  b.Table(9013, 1, d.heads);
  b.Table(9001, 4, d.equipment);
  b.Table(9030, 4, d.genericBases);
  b.Table(9031, 1, d.genericPrefixes);
  b.Table(9032, 1, d.genericSuffixes);
  b.Table(9034, 1, d.miscItems);
  b.Table(9056, 1, d.itemSets);
  b.Table(9014, 2, d.objects);
  b.Table(9029, 1, d.playerTemplates);
  b.Table(9025, 1, d.quests);
  b.Table(9004, 1, d.races);
  b.Table(9015, 2, d.resources);
  b.Table(9027, 2, d.skills);
  b.Table(9002, 2, d.spells);
  b.Table(9026, 1, d.detailViews);
  b.Table(9028, 2, d.avatars);
  b.Table(9049, 1, d.heroes);
  b.Table(9005, 1, d.unitsNPC);
  b.Table(9006, 1, d.unitsRTS);
  b.Table(9054, 1, d.unitUpgrades);
  b.Table(9020, 1, d.weaponTypes);
  b.Table(9012, 2, d.xpTable);
  b.Raw(d.rawChunks);
  return b.Bytes();
}

std::string LanguageFileBytes(const LanguageFile& f) {
  CFileBuilder b(f.compress);
  b.Table(9018, 1, f.abilities);
  b.Table(9035, 1, f.buildingsNPC);
  b.Table(9036, 1, f.buildingsRTS);
  b.Table(9037, 1, f.buildingUpgrades);
  b.Table(9050, 1, f.dialogStrings);
  b.Table(9039, 1, f.equipment);
  b.Table(9051, 1, f.genericBases);
  b.Table(9052, 1, f.genericPrefixes);
  b.Table(9053, 1, f.genericSuffixes);
  b.Table(9040, 1, f.miscItems);
  b.Table(9057, 1, f.itemSets);
  b.Table(9041, 1, f.objects);
  b.Table(9048, 1, f.quests);
  b.Table(9042, 1, f.resources);
  // The one language table stored with type 2; its entries carry a third string, itemType.
  b.Table(9043, 2, f.skills);
  b.Table(9044, 1, f.spells);
  b.Table(9045, 1, f.heroes);
  b.Table(9046, 1, f.unitsNPC);
  b.Table(9047, 1, f.unitsRTS);
  b.Table(9055, 1, f.unitUpgrades);
  b.Table(9003, 1, f.uiStrings);
  b.Raw(f.rawChunks);
  return b.Bytes();
}

}  // namespace resbuild
