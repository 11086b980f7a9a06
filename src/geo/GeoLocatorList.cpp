/*
 * Finds and parses the locator list of a resource file. Read empties the old list first and turns
 * stream exceptions into an error text, so a failed read leaves no half-filled list behind.
 */
#include "geo/GeoLocatorList.h"

#include "base/BaseStream.h"
#include "geo/GeoResourceFile.h"

namespace {

void ReadTransform(CBaseStreamInput& in, SGeoLocator& locator) {
  for (float& f : locator.transform) f = StreamRead<float>(in);
}

}  // namespace

uint32_t CGeoLocatorList::FindEntry(const CGeoResourceFile& file) {
  const uint32_t index = file.Find("CGdLocatorList");
  return index != 0 ? index : file.Find("CGeoLocatorList");
}

bool CGeoLocatorList::Read(CBaseStreamInput& in, std::string& error) {
  m_locators.clear();
  try {
    StreamRead<uint32_t>(in);  // not used
    const uint32_t version = StreamRead<uint32_t>(in);
    if (version != 1 && version != 2) {
      error = "unrecognized file version";
      return false;
    }
    // A transform and the smallest name (its length) or type.
    m_locators.resize(StreamReadCount(in, 52));
    std::string name;
    for (SGeoLocator& locator : m_locators) {
      ReadTransform(in, locator);
      if (version == 1) {
        // The name is dropped but must be read to reach the next record; the type keeps its
        // default 0.
        StreamReadString(in, name);
      } else {
        locator.type = StreamRead<uint32_t>(in);
      }
    }
    return true;
  } catch (const CBaseStreamException& e) {
    m_locators.clear();
    error = "damaged locator list: " + e.GetMessage();
    return false;
  }
}

// After a version 1 read, type 0 gives the first locator and other types give null. The pointer
// refers into the list and does not outlive the next Read.
const SGeoLocator* CGeoLocatorList::Find(uint32_t type) const {
  for (const SGeoLocator& l : m_locators) {
    if (l.type == type) return &l;
  }
  return nullptr;
}
