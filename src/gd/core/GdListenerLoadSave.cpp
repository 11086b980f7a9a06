/*
 * Saves listener registrations as numbers and turns them back into links between the newly loaded
 * objects. While saving, lists and sinks append their ids to one stream and links are only
 * gathered in memory; AllEntitiesSaved then builds the link records and writes both streams as
 * chunks. While loading, the matching calls read the ids back into two maps, through which
 * AllEntitiesLoaded resolves the records. An id carries no mark of its kind, so loading must
 * register lists and sinks in exactly the saved order.
 */
#include "gd/core/GdListenerLoadSave.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgAssert.h"

namespace {
constexpr const char* kSaveSource = "GdListenerLoadSaveSave";
constexpr uint16_t kChunkIds = 2000;
constexpr uint16_t kChunkLinks = 2001;
constexpr uint16_t kChunkType = 1;
constexpr uint32_t kChunkBuffer = 0x40000;

// The class of a loaded sink, readable in an error report.
std::string SinkClassName(const CGdListener& sink) {
  const char* mangled = typeid(sink).name();
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter; when it fails,
  // the raw name is reported instead.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

void WriteChunk(CCnkFileOutput& container, uint16_t id, const CBaseMemoryStreamOutput& content) {
  // Content above 0x40000 bytes raises the requested size to its own: 300000 bytes ask for 300000,
  // while 1000 bytes still ask for 262144.
  CBaseMemoryStreamOutput* out = container.BeginChunk(id, 0, kChunkType, std::max(kChunkBuffer, content.GetSize()));
  if (!out) return;  // the writer keeps the error
  out->Write(content.GetData(), content.GetSize());
  container.EndChunk();
}
}  // namespace

void CGdListenerLoadSaveSave::SaveSourceInfo(const CGdListenerListBase* source, const char* description) {
  if (m_sources.count(source)) {
    BaseAssertMsg(kSaveSource, __LINE__, "source",
                  "CGdListenerLoadSaveSave::SaveSourceInfo: Sourceptr already in sourcemap! (ptr: %p, desc: %s)",
                  static_cast<const void*>(source), description);
  } else {
    m_sourceOrder.push_back(source);
  }
  // Entering a list again replaces its entry with a new id and no links, while its place in
  // m_sourceOrder stays the first one. SaveLinkInfo therefore has to come after this call.
  m_sources[source] = {description, m_nextSourceId, {}};
  StreamWrite<uint32_t>(m_ids, m_nextSourceId++);
}

// Sinks count from 1 separately from lists, so saving list A, sink X and list B writes 1, 1, 2. A
// sink saved again gets a further id, and BuildLinkStream uses the latest one.
uint32_t CGdListenerLoadSaveSave::SaveSinkInfo(const CGdListener* sink, const char* description) {
  if (m_sinks.count(sink)) {
    BaseAssertMsg(kSaveSource, __LINE__, "sink",
                  "CGdListenerLoadSaveSave::SaveSinkInfo: Sinkptr alread in sourcemap! (ptr: %p, desc: %s)",
                  static_cast<const void*>(sink), description);
  }
  m_sinks[sink] = {description, m_nextSinkId};
  StreamWrite<uint32_t>(m_ids, m_nextSinkId);
  return m_nextSinkId++;
}

void CGdListenerLoadSaveSave::SaveLinkInfo(const CGdListenerListBase* source, const CGdListener* listener,
                                           const char* description) {
  // A link is kept in its list's entry, so one for an unknown list is dropped. The listener is
  // looked up only when the records are built, so it may be saved later than the link.
  auto it = m_sources.find(source);
  if (it == m_sources.end()) {
    BaseAssertMsg(kSaveSource, __LINE__, "source",
                  "CGdListenerLoadSaveSave::SaveLinkInfo: Sourceptr not in sourcemap! (ptr: %p, desc: %s)",
                  static_cast<const void*>(source), description);
    return;
  }
  auto& links = it->second.links;
  if (std::any_of(links.begin(), links.end(), [listener](const SLink& l) { return l.listener == listener; })) {
    BaseAssertMsg(kSaveSource, __LINE__, "listener",
                  "CGdListenerLoadSaveSave::SaveLinkInfo: Linkpointer already in list of sourceptr! (linkptr: %p, "
                  "desc: %s, sourceptr: %p)",
                  static_cast<const void*>(listener), description, static_cast<const void*>(source));
  }
  // If the assertion returns, a repeated listener is still recorded: a CGdListenerList may hold it
  // twice, and loading adds it once per record.
  links.push_back({listener, description});
}

void CGdListenerLoadSaveSave::BuildLinkStream() {
  m_links.Clear();
  // The records follow m_sourceOrder because m_sources is sorted by address, which would order
  // them differently from run to run.
  for (const CGdListenerListBase* source : m_sourceOrder) {
    const SSource& s = m_sources.at(source);
    for (const SLink& link : s.links) {
      auto sink = m_sinks.find(link.listener);
      // A link to an unsaved listener must not be written: AllEntitiesLoaded throws on a sink id
      // it does not know.
      if (sink == m_sinks.end()) continue;
      StreamWriteString(m_links, s.description);
      StreamWrite<uint32_t>(m_links, s.id);
      StreamWriteString(m_links, sink->second.description);
      StreamWrite<uint32_t>(m_links, sink->second.id);
    }
  }
}

void CGdListenerLoadSaveSave::AllEntitiesSaved(CCnkFileOutput& container) {
  BuildLinkStream();
  WriteChunk(container, kChunkIds, m_ids);
  WriteChunk(container, kChunkLinks, m_links);
}

CGdListenerLoadSaveLoad::CGdListenerLoadSaveLoad(CCnkFileInput& container)
    : m_ids(nullptr, 0, true), m_links(nullptr, 0, true) {
  // A savegame is outside input: what is missing or damaged here ends the
  // load with its reason (the caller's box), never with an assertion box
  // whose Cancel would end the process and the running game with it.
  if (!container.FindChunk(kChunkIds, 0, kChunkType)) {
    throw std::runtime_error("CGdLIstenerLoadSaveLoad::Constructor: Chunk ListenerID not existing.");
  }
  if (!container.FindChunk(kChunkLinks, 0, kChunkType)) {
    throw std::runtime_error("CGdLIstenerLoadSaveLoad::Constructor: Chunk ListenerLink not existing.");
  }
  m_ids.Assign(*container.GetChunk(kChunkIds, 0, kChunkType));
  container.CloseChunk();
  m_links.Assign(*container.GetChunk(kChunkLinks, 0, kChunkType));
  container.CloseChunk();
}

CGdListenerLoadSaveLoad::CGdListenerLoadSaveLoad(const void* ids, uint32_t idSize, const void* links,
                                                 uint32_t linkSize)
    : m_ids(ids, idSize, true), m_links(links, linkSize, true) {}

void CGdListenerLoadSaveLoad::ReadSourcePointer(CGdListenerListBase* source, const char* /*description*/) {
  m_sources[StreamRead<uint32_t>(m_ids)] = source;
}

void CGdListenerLoadSaveLoad::ReadSinkPointer(CGdListener* sink, const char* /*description*/) {
  m_sinks[StreamRead<uint32_t>(m_ids)] = sink;
}

void CGdListenerLoadSaveLoad::AllEntitiesLoaded() {
  while (!m_links.IsEof()) {
    // A record is list description, list id, sink description, sink id; the two ids alone take 8
    // bytes, so a shorter rest cannot be a whole record.
    if (m_links.GetRemaining() < 8) {
      throw std::runtime_error("CGdListenerLoadSaveLoad::AllEntitiesLoaded: Not enough data left in linkstream (size: " +
                               std::to_string(m_links.GetSize()) + ", position: " + std::to_string(m_links.Tell()) +
                               ", needed: 2x 4 bytes).");
    }
    std::string sourceDesc, sinkDesc;
    // The reads mirror the writes in BuildLinkStream; the descriptions serve only the error texts,
    // and the ids alone find the objects.
    StreamReadString(m_links, sourceDesc);
    const uint32_t sourceId = StreamRead<uint32_t>(m_links);
    StreamReadString(m_links, sinkDesc);
    const uint32_t sinkId = StreamRead<uint32_t>(m_links);
    auto sink = m_sinks.find(sinkId);
    if (sink == m_sinks.end()) {
      throw std::runtime_error("CGdListenerLoadSaveLoad::AllEntitiesLoaded: sink id " + std::to_string(sinkId) +
                               ", desc " + sinkDesc + " not found in sinkmap.");
    }
    auto source = m_sources.find(sourceId);
    if (source == m_sources.end()) {
      throw std::runtime_error("CGdListenerLoadSaveLoad::AllEntitiesLoaded: sourceid " + std::to_string(sourceId) +
                               ", desc " + sourceDesc + " not found in sourcemap.");
    }
    // A sink that is not of the list's interface (a damaged or forged
    // savegame) would leave the game deaf to that list's events: the load
    // ends rather than going on with a link fewer.
    if (!source->second->Add(sink->second, "Load")) {
      throw std::runtime_error("CGdListenerLoadSaveLoad::AllEntitiesLoaded: the link of sink " +
                               SinkClassName(*sink->second) + " (id " + std::to_string(sinkId) + ", desc " +
                               sinkDesc + ") to the list " + sourceDesc + " (id " + std::to_string(sourceId) +
                               ") cannot be restored: the sink does not listen to that list.");
    }
  }
  std::vector<std::function<void()>> pending;
  // Swapped out so that a callback calling WhenAllLoaded appends to the emptied member and not to
  // the vector being walked; such a late callback does not run in this pass.
  pending.swap(m_whenLoaded);
  for (auto& fn : pending) fn();
}
