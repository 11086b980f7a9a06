/*
 * Keeps the answers about the interface in a map keyed by a text of hook, numbers and tag, beside
 * a set of state names. Query enters a question and reads its answer; Apply changes the answer
 * under that same key, so it reaches only questions already entered by Query or Load. Load builds
 * the keys anew from the stored fields, which is why Save does not write them.
 */
#include "script/ScriptTutorialTable.h"

#include <stdexcept>

#include "base/BaseStream.h"

namespace {
// The portrait's state travels under a hook number no question uses.
constexpr uint32_t kTutorialStateHook = 255;
// Least stored bytes of a state name and of a question.
constexpr uint32_t kMinTutorialState = 4;
// The hook's byte, four numbers of 4 bytes and the tag's length make 21 bytes.
constexpr uint32_t kMinTutorialQuery = 1 + 4 + 4 + 4 + 4 + 4;
}  // namespace

// FigureSelected with a = 5 and the tag "x" gives "0:5:0:0:x".
std::string SScriptTutorialQuery::Key() const {
  // The tag goes last: whatever it holds, the numbers before it stay apart.
  return std::to_string(static_cast<uint32_t>(hook)) + ":" + std::to_string(a) + ":" + std::to_string(b) + ":" +
         std::to_string(c) + ":" + tag;
}

std::string CScriptTutorialTable::PortraitStateKey() {
  return std::to_string(kTutorialStateHook) + ":0:0:0:" + kTutStateAvatarPortraitRMB;
}

uint32_t CScriptTutorialTable::Query(const SScriptTutorialQuery& query) {
  SScriptTutorialQuery entry = query;
  entry.value = 0;
  // try_emplace leaves an entry already present as it is, so asking again returns the value last
  // applied.
  return m_queries.try_emplace(entry.Key(), entry).first->second.value;
}

bool CScriptTutorialTable::Apply(const std::string& key, uint32_t value) {
  // Hook 255 lies outside the enumerated hooks 0 to 11, so this key differs from each of theirs.
  if (key == PortraitStateKey()) {
    return value != 0 ? SetState(kTutStateAvatarPortraitRMB) : ResetState(kTutStateAvatarPortraitRMB);
  }
  auto it = m_queries.find(key);
  if (it == m_queries.end() || it->second.value == value) return false;
  it->second.value = value;
  return true;
}

// WriteCrc calls this too, so a change of the layout changes the sync checksum along with the
// savegame.
void CScriptTutorialTable::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_states.size()));
  for (const std::string& name : m_states) StreamWriteString(out, name);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_queries.size()));
  for (const auto& [key, q] : m_queries) {
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(q.hook));
    StreamWrite<uint32_t>(out, q.a);
    StreamWrite<uint32_t>(out, q.b);
    StreamWrite<uint32_t>(out, q.c);
    StreamWrite<uint32_t>(out, q.value);
    StreamWriteString(out, q.tag);
  }
}

void CScriptTutorialTable::Load(CBaseStreamInput& in) {
  std::set<std::string> states;
  const uint32_t stateCount = StreamReadCount(in, kMinTutorialState);
  for (uint32_t i = 0; i < stateCount; ++i) {
    std::string name;
    StreamReadString(in, name);
    states.insert(std::move(name));
  }
  std::map<std::string, SScriptTutorialQuery> queries;
  const uint32_t queryCount = StreamReadCount(in, kMinTutorialQuery);
  for (uint32_t i = 0; i < queryCount; ++i) {
    SScriptTutorialQuery q;
    const uint8_t hook = StreamRead<uint8_t>(in);
    // The check comes before the cast, so only 0 to 11 become an EScriptTutorialHook.
    if (hook >= kScriptTutorialHookCount) {
      throw std::runtime_error("CScriptTutorialTable::Load: unknown tutorial hook " + std::to_string(hook));
    }
    q.hook = static_cast<EScriptTutorialHook>(hook);
    q.a = StreamRead<uint32_t>(in);
    q.b = StreamRead<uint32_t>(in);
    q.c = StreamRead<uint32_t>(in);
    q.value = StreamRead<uint32_t>(in);
    StreamReadString(in, q.tag);
    // std::move is only a cast: Key() has read the tag before the assignment takes it out of q. Of
    // two records with the same key the later one stays.
    queries[q.Key()] = std::move(q);
  }
  // Members are replaced only after both lists were read, so an unknown hook also leaves the old
  // table in place.
  m_states = std::move(states);
  m_queries = std::move(queries);
}
