/*
 * Picks one local IPv4 address and opens the router's static port mapping collection in the
 * constructor, then adds and removes mappings through it. A setup step that fails leaves the
 * address empty or the collection null, and the later calls test for that instead of getting an
 * error. Accepted mappings are remembered in m_mappings, so removal, by call or by the destructor,
 * touches just the ports this object added.
 */
#include "net/UpnpPortMapper.h"

#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "platform/net/PlatNet.h"

namespace {
// Indexed by kProtocolTcp (0) and kProtocolUdp (1): the order must match them.
const char* const kProtocolNames[2] = {"TCP", "UDP"};

const char* ProtocolName(uint32_t index) { return index < 2 ? kProtocolNames[index] : "?"; }
}  // namespace

CUpnpPortMapper::CUpnpPortMapper(const NatFactory& createNat, const AddressTableReader& readAddressTable) {
  std::vector<uint32_t> table;
  if (!readAddressTable || !readAddressTable(table)) return;
  // The last address that is not the loopback wins.
  bool found = false;
  uint32_t chosen = 0;
  for (uint32_t address : table) {
    if (address != plat::kPlatLoopback) {
      chosen = address;
      found = true;
    }
  }
  if (!found) return;
  // Set before the factory is tested, so GetLocalAddress answers even when port mapping is
  // switched off.
  m_localAddress = plat::FormatIpv4(chosen);
  if (!createNat) return;

  uint32_t error = 0;
  m_nat = createNat(error);
  if (!m_nat) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "UPnP initialization failed at CoCreateInstance(), hr = %u",
                                         error);
    return;
  }
  error = 0;
  m_collection = m_nat->GetStaticPortMappings(error);
  if (!m_collection) {
    CDbgLogger::Instance()->LogFormatted(
        kLogInfo, "NET", "UPnP initialization failed while creating static port mapping collection, hr = %u", error);
  }
}

CUpnpPortMapper::~CUpnpPortMapper() { RemoveMappings(); }

void CUpnpPortMapper::AddMapping(uint16_t port, uint32_t protocolIndex, const std::u16string& description) {
  const char* target = m_localAddress.empty() ? "(null)" : m_localAddress.c_str();
  if (!m_collection || m_localAddress.empty()) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "UPnP: failed to add port mapping from port %u (%s) to %s",
                                         unsigned(port), ProtocolName(protocolIndex), target);
    return;
  }
  const std::string text = WideToUtf8(description);
  // External and internal port are the same. A result other than 0 means failure, and then nothing
  // is recorded for removal.
  if (m_collection->Add(port, ProtocolName(protocolIndex), port, m_localAddress, true, text) != 0) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "UPnP: failed to add port mapping from port %u (%s) to %s",
                                         unsigned(port), ProtocolName(protocolIndex), target);
    return;
  }
  m_mappings.push_back({protocolIndex, port, text});
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "UPnP: added port mapping from port %u (%s) to %s",
                                       unsigned(port), ProtocolName(protocolIndex), target);
}

void CUpnpPortMapper::RemoveMappings() {
  // Without a collection nothing was ever added, so there is nothing to remove.
  if (!m_collection) return;
  for (const SMapping& m : m_mappings) m_collection->Remove(m.port, ProtocolName(m.protocol));
  // Clearing the list makes a second call, such as the destructor's after an explicit one, do
  // nothing.
  m_mappings.clear();
}
