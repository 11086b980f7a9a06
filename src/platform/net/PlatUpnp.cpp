/*
 * Asks the local network for UPnP routers, picks a gateway from the answers and adds or removes
 * port mappings on it through miniupnpc. Control passes from CreateUpnpNat to
 * GetStaticPortMappings and on to Add and Remove. Each step hands out an object that owns what
 * miniupnpc allocated for it. Library results are passed on as unsigned codes, so a negative one
 * such as -1 comes out as 4294967295.
 */
#include "platform/net/PlatUpnp.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <string>

namespace plat {

namespace {

// How long the discovery waits for answers, in milliseconds.
constexpr int kDiscoveryDelayMs = 2000;

class CMiniUpnpMappings : public IPlatUpnpMappings {
 public:
  // The struct is copied with its string pointers, so this object takes over the strings and its
  // destructor frees them.
  CMiniUpnpMappings(const UPNPUrls& urls, const IGDdatas& data) : m_urls(urls), m_data(data) {}
  ~CMiniUpnpMappings() override { FreeUPNPUrls(&m_urls); }

  uint32_t Add(uint16_t externalPort, const std::string& protocol, uint16_t internalPort,
               const std::string& internalClient, bool enabled, const std::string& description) override {
    // A disabled mapping counts as success without the router being asked; an existing entry stays
    // as it is.
    if (!enabled) return 0;
    const std::string external = std::to_string(externalPort);
    const std::string internal = std::to_string(internalPort);
    // The null remote host admits every sender, and the lease of "0" asks for a mapping without an
    // expiry time.
    return static_cast<uint32_t>(UPNP_AddPortMapping(m_urls.controlURL, m_data.first.servicetype, external.c_str(),
                                                     internal.c_str(), internalClient.c_str(), description.c_str(),
                                                     protocol.c_str(), nullptr, "0"));
  }

  uint32_t Remove(uint16_t externalPort, const std::string& protocol) override {
    const std::string external = std::to_string(externalPort);
    return static_cast<uint32_t>(
        UPNP_DeletePortMapping(m_urls.controlURL, m_data.first.servicetype, external.c_str(), protocol.c_str(), nullptr));
  }

 private:
  UPNPUrls m_urls;
  IGDdatas m_data;
};

class CMiniUpnpNat : public IPlatUpnpNat {
 public:
  explicit CMiniUpnpNat(UPNPDev* devices) : m_devices(devices) {}
  ~CMiniUpnpNat() override { freeUPNPDevlist(m_devices); }

  std::unique_ptr<IPlatUpnpMappings> GetStaticPortMappings(uint32_t& error) override {
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};
    const int found = UPNP_GetValidIGD(m_devices, &urls, &data, lanAddress, sizeof lanAddress);
    // 1: a connected gateway; 2: a gateway that reports no connection yet.
    if (found != 1 && found != 2) {
      if (found != 0) FreeUPNPUrls(&urls);
      error = static_cast<uint32_t>(found);
      return nullptr;
    }
    // The gateway's addresses do not point into the device list, so the mappings may outlive this
    // object.
    error = 0;
    return std::make_unique<CMiniUpnpMappings>(urls, data);
  }

 private:
  UPNPDev* m_devices;
};

}  // namespace

std::unique_ptr<IPlatUpnpNat> CreateUpnpNat(uint32_t& error) {
  int code = 0;
  UPNPDev* devices = upnpDiscover(kDiscoveryDelayMs, nullptr, nullptr, 0, 0, 2, &code);
  if (!devices) {
    error = static_cast<uint32_t>(code);
    return nullptr;
  }
  error = 0;
  return std::make_unique<CMiniUpnpNat>(devices);
}

}  // namespace plat
