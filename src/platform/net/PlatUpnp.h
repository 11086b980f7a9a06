#pragma once
// The router's port forwarding through UPnP. Finding the router asks the local
// network (the discovery of the UPnP standard), so it runs only where the user
// turned port mapping on; everything after that talks to the router alone.

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// The router's table of static port mappings.
class IPlatUpnpMappings {
 public:
  virtual ~IPlatUpnpMappings() = default;
  // 0 on success, else the router's or the library's error code.
  virtual uint32_t Add(uint16_t externalPort, const std::string& protocol, uint16_t internalPort,
                       const std::string& internalClient, bool enabled, const std::string& description) = 0;
  virtual uint32_t Remove(uint16_t externalPort, const std::string& protocol) = 0;
};

// The UPnP NAT service of the router.
class IPlatUpnpNat {
 public:
  virtual ~IPlatUpnpNat() = default;
  // Null with `error` set when the router offers no usable mapping table.
  virtual std::unique_ptr<IPlatUpnpMappings> GetStaticPortMappings(uint32_t& error) = 0;
};

// Finds the router; null with `error` set when none answered.
std::unique_ptr<IPlatUpnpNat> CreateUpnpNat(uint32_t& error);

}  // namespace plat
