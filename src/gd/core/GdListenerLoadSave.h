#pragma once
// Which listeners were registered with which listener lists, carried across a
// savegame: while saving, every list (a source) and every saved object that
// listens somewhere (a sink) gets an id in call order; the links are written
// as records of (source, sink) ids. While loading, the same calls in the same
// order map those ids to the new objects, and the links are restored once
// every object exists.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/core/GdListenerList.h"

class CCnkFileInput;
class CCnkFileOutput;

class CGdListenerLoadSaveBase {
 public:
  virtual ~CGdListenerLoadSaveBase() = default;
};

class CGdListenerLoadSaveSave : public CGdListenerLoadSaveBase {
 public:
  CGdListenerLoadSaveSave() = default;

  void SaveSourceInfo(const CGdListenerListBase* source, const char* description);
  // Returns the number the sink was given.
  uint32_t SaveSinkInfo(const CGdListener* sink, const char* description);
  void SaveLinkInfo(const CGdListenerListBase* source, const CGdListener* listener, const char* description);

  // Writes the link records of every source (in the order the sources were
  // saved) whose listener was saved as a sink; listeners outside the saved
  // state are left out.
  void BuildLinkStream();
  // The listener ids and the link records (chunks 2000 and 2001).
  const CBaseMemoryStreamOutput& GetIdStream() const { return m_ids; }
  const CBaseMemoryStreamOutput& GetLinkStream() const { return m_links; }
  // Builds the links and writes chunks 2000 (ids) and 2001 (links) of a
  // savegame, once every object was saved.
  void AllEntitiesSaved(CCnkFileOutput& container);

 private:
  struct SLink {
    const CGdListener* listener;
    std::string description;
  };
  struct SSource {
    std::string description;
    uint32_t id = 0;
    std::vector<SLink> links;
  };
  struct SSink {
    std::string description;
    uint32_t id = 0;
  };

  CBaseMemoryStreamOutput m_ids;
  CBaseMemoryStreamOutput m_links;
  uint32_t m_nextSourceId = 1;
  uint32_t m_nextSinkId = 1;
  std::map<const CGdListenerListBase*, SSource> m_sources;
  std::vector<const CGdListenerListBase*> m_sourceOrder;
  std::map<const CGdListener*, SSink> m_sinks;
};

class CGdListenerLoadSaveLoad : public CGdListenerLoadSaveBase {
 public:
  // Copies of the listener ids and link records written by the save side.
  CGdListenerLoadSaveLoad(const void* ids, uint32_t idSize, const void* links, uint32_t linkSize);
  // Copies of chunks 2000 and 2001 of a savegame. Each missing chunk is
  // reported; the chunk reader's exception then ends the load.
  explicit CGdListenerLoadSaveLoad(CCnkFileInput& container);

  void ReadSourcePointer(CGdListenerListBase* source, const char* description);
  void ReadSinkPointer(CGdListener* sink, const char* description);
  // Enters every linked sink into its source list with the tag "Load", then
  // runs what loaded objects left for that moment, in the order they asked.
  void AllEntitiesLoaded();
  // For a loaded object whose state reaches into another entity (which may
  // come later in the savegame): runs once every entity exists and is linked.
  void WhenAllLoaded(std::function<void()> fn) { m_whenLoaded.push_back(std::move(fn)); }

 private:
  std::vector<std::function<void()>> m_whenLoaded;
  CBaseMemoryStreamInput m_ids;
  CBaseMemoryStreamInput m_links;
  std::map<uint32_t, CGdListenerListBase*> m_sources;
  std::map<uint32_t, CGdListener*> m_sinks;
};
