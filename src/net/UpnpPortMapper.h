#pragma once
// Asks the router to forward the game's ports to this machine while it hosts.
// Best effort: a router without UPnP, or port mapping switched off, only
// gives log lines under "NET".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/PlatUpnp.h"

class CUpnpPortMapper {
 public:
  static constexpr uint32_t kProtocolTcp = 0;
  static constexpr uint32_t kProtocolUdp = 1;

  // Finds the router's NAT service; null when none answered (error set). An
  // empty function means port mapping is switched off: no UPnP traffic.
  using NatFactory = std::function<std::unique_ptr<plat::IPlatUpnpNat>(uint32_t& error)>;
  // The local IPv4 addresses in table order; false when unreadable.
  using AddressTableReader = std::function<bool(std::vector<uint32_t>& addresses)>;

  CUpnpPortMapper(const NatFactory& createNat, const AddressTableReader& readAddressTable);
  ~CUpnpPortMapper();
  CUpnpPortMapper(const CUpnpPortMapper&) = delete;
  CUpnpPortMapper& operator=(const CUpnpPortMapper&) = delete;

  // Forwards the external port to the same port of the local address.
  void AddMapping(uint16_t port, uint32_t protocolIndex, const std::u16string& description);
  void RemoveMappings();

  // The address mappings point at; empty when none was found.
  const std::string& GetLocalAddress() const { return m_localAddress; }

 private:
  struct SMapping {
    uint32_t protocol;
    uint16_t port;
    std::string description;
  };

  std::unique_ptr<plat::IPlatUpnpNat> m_nat;
  std::unique_ptr<plat::IPlatUpnpMappings> m_collection;
  std::vector<SMapping> m_mappings;
  std::string m_localAddress;
};
