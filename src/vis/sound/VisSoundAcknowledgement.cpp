/*
 * Fills the table of order voices from an acknowledgement document and plays one line out of it on
 * request. Init walks three levels, the set elements, their typed children and the file lists
 * below those, and turns names into the numbers of an SVisAckKey. Play looks up the key its caller
 * built, so all four key fields must match what Init stored. Init has to run first, since an
 * unfilled table just leaves Play silent.
 */
#include "vis/sound/VisSoundAcknowledgement.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <tinyxml.h>

#include "base/DbgAssert.h"
#include "base/FsFileSystem.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "vis/sound/VisSound.h"

namespace {

constexpr const char* kAckSource = ".\\VisSoundAcknowledgement";

struct SVisAckSet {
  const char* element;
  uint32_t kind;
  const char* types[3];
};
// The place of a name in types becomes the key's type number, so reordering a row changes which
// voices a caller's key finds: attackOptimistic is 1 in both the attack and gotoWar rows,
// attackedPanic is 1 in its own.
constexpr SVisAckSet kAckSets[] = {
    {"attackSet", kVisAckAttack, {"attackSafeVictory", "attackOptimistic", "attackRealistic"}},
    {"gotoWarSet", kVisAckGotoWar, {"attackSafeVictory", "attackOptimistic", "attackRealistic"}},
    {"attackedSet", kVisAckAttacked, {"attackedOptimistic", "attackedPanic", nullptr}},
    {"acknowledgementSet", kVisAckPlain, {nullptr, nullptr, nullptr}},
};

const SVisAckSet* AckSetNamed(const std::string& name) {
  for (const SVisAckSet& set : kAckSets)
    if (name == set.element) return &set;
  return nullptr;
}

// The type's index in its set; any type for the plain set is 0; -1 unknown.
int32_t AckTypeIndex(const SVisAckSet& set, const std::string& type) {
  if (set.kind == kVisAckPlain) return 0;
  // Rows with fewer than three names end in nullptr, and the null test must come before the
  // comparison, because comparing a std::string with a null pointer is undefined.
  for (int32_t i = 0; i < 3; ++i)
    if (set.types[i] && type == set.types[i]) return i;
  return -1;
}

// "12,15" -> {12, 15}; each piece as atoi reads it (empty: 0).
std::vector<uint32_t> AckIds(const std::string& text) {
  std::vector<uint32_t> ids;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    ids.push_back(static_cast<uint32_t>(std::strtol(piece.c_str(), nullptr, 10)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

}  // namespace

void CVisSoundAcknowledgementInformation::Init(const std::string& path) {
  try {
    // A game folder without the file has no voices; only a file that is
    // there and wrong is reported.
    if (!CFsFileSystem::Instance()->FileExists(path)) return;
    CXmlFile file(path);
    CXmlHandle root(file);
    if (!file.IsLoaded() || !root.ToElement("acknowledgements")) {
      BaseAssertMsg(kAckSource, 99, "false", "CVisSoundAcknowledgementInformation::Init %s is not a valid xml document.",
                    path.c_str());
      return;
    }
    int32_t version = -1;
    if (!root.GetAttribute("version", version) || version != 0)
      BaseAssertMsg(kAckSource, 108, "false", "CVisSoundAcknowledgementInformation::Init wrong version file:%s.",
                    path.c_str());
    root.GetAttribute("volume", m_volume);
    CXmlHandle set(root);
    // Set by the first child element of whatever name, so a document holding only unknown sets is
    // not reported as a format fault, while one without elements is.
    bool any = false;
    if (set.ToFirstChild()) {
      do {
        if (!set.GetNode() || set.IsComment() || !set.GetNode()->ToElement()) continue;
        any = true;
        // Unknown sets and types would make keys no rule asks for: skipped.
        const SVisAckSet* kind = AckSetNamed(set.GetName());
        if (!kind) continue;
        int32_t category = 0;
        set.GetAttribute("category", category);
        std::string idText;
        set.GetAttribute("id", idText);
        const std::vector<uint32_t> ids = AckIds(idText);
        CXmlHandle type(set);
        if (!type.ToFirstChild()) continue;
        do {
          if (type.IsComment() || !type.GetNode()->ToElement()) continue;
          std::string typeName;
          type.GetAttribute("type", typeName);
          const int32_t index = AckTypeIndex(*kind, typeName);
          if (index < 0) continue;
          CXmlHandle files(type);
          if (!files.ToFirstChild()) continue;
          // Each id gets the same list under its own key: an attackedPanic list with category 1
          // and ids 12,15 goes to {2, 1, 1, 12} and {2, 1, 1, 15}.
          for (uint32_t id : ids) {
            const SVisAckKey key{kind->kind, static_cast<uint8_t>(index), static_cast<uint8_t>(category), id};
            VisReadWeightedFileList(files, m_table, key);
          }
        } while (type.ToNext());
      } while (set.ToNext());
    }
    if (!any)
      BaseAssertMsg(kAckSource, 215, "false", "CVisSoundAcknowledgementInformation::Init inavalid file format %s.",
                    path.c_str());
  } catch (const std::exception&) {
    // A file that cannot be read leaves the table as far as it was filled.
  }
}

// A key without an entry stays silent and leaves the generator untouched; otherwise the file is
// picked before the player is checked, so a missing player only drops the sound.
void CVisSoundAcknowledgementInformation::Play(CVisSound& sound, const SVisAckKey& key) const {
  auto it = m_table.find(key);
  if (it == m_table.end()) return;
  const SVisWeightedFile* file = VisPickWeightedFile(it->second, sound.GetRandom());
  if (!file) return;
  if (ISndSfxManager* sfx = sound.GetSfx()) sfx->PlaySound2D(SndPackTag("uiui"), file->file, 1);
}
