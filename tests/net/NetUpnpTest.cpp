/*
 * Checks which port mappings are requested from a router and removed again, with fakes in place of
 * the router and of the machine's address table. Recording supplies a factory whose objects write
 * each add and remove as a line of text into an SUpnpLog, and Table supplies a fixed address list.
 * The tests drive CUpnpPortMapper directly first and then through a hosting connection, comparing
 * the lines in order. Error numbers set in the log make a chosen step fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/NetTestKit.h"
#include "net/UpnpPortMapper.h"

namespace {

// Records what would go to the router.
struct SUpnpLog {
  // Factory, NAT object and mappings all refer to one log, which has to outlive them. They read
  // the error fields when called, so a test can change them between two mappers.
  std::vector<std::string> calls;
  int created = 0;
  uint32_t createError = 0;      // non-zero: no router answers
  uint32_t collectionError = 0;  // non-zero: no mapping table
  uint32_t addError = 0;
};

class CRecordingMappings : public plat::IPlatUpnpMappings {
 public:
  explicit CRecordingMappings(SUpnpLog& log) : m_log(log) {}
  uint32_t Add(uint16_t externalPort, const std::string& protocol, uint16_t internalPort, const std::string& client,
               bool enabled, const std::string& description) override {
    m_log.calls.push_back("add " + std::to_string(externalPort) + " " + protocol + " " + std::to_string(internalPort) +
                          " " + client + " " + (enabled ? "on" : "off") + " " + description);
    // The line is written before the result is returned, so a refused request shows in calls as
    // well.
    return m_log.addError;
  }
  uint32_t Remove(uint16_t externalPort, const std::string& protocol) override {
    m_log.calls.push_back("remove " + std::to_string(externalPort) + " " + protocol);
    return 0;
  }

 private:
  SUpnpLog& m_log;
};

class CRecordingNat : public plat::IPlatUpnpNat {
 public:
  explicit CRecordingNat(SUpnpLog& log) : m_log(log) {}
  std::unique_ptr<plat::IPlatUpnpMappings> GetStaticPortMappings(uint32_t& error) override {
    error = m_log.collectionError;
    // With an error set no collection is handed out, so nothing can reach calls.
    if (error) return nullptr;
    return std::make_unique<CRecordingMappings>(m_log);
  }

 private:
  SUpnpLog& m_log;
};

CUpnpPortMapper::NatFactory Recording(SUpnpLog& log) {
  return [&log](uint32_t& error) -> std::unique_ptr<plat::IPlatUpnpNat> {
    // Counted before the error is looked at, so created tells how often a router was asked for,
    // not how often one answered.
    ++log.created;
    error = log.createError;
    if (error) return nullptr;
    return std::make_unique<CRecordingNat>(log);
  };
}

CUpnpPortMapper::AddressTableReader Table(std::vector<uint32_t> addresses) {
  // The addresses are captured by value because the parameter is gone by the time the reader runs.
  return [addresses](std::vector<uint32_t>& table) {
    table = addresses;
    return true;
  };
}

class NetUpnpTest : public CNetTest {
 protected:
  // As a fixture member it outlives the mappers and connections that are local to a test body.
  SUpnpLog log;
};

}  // namespace

TEST_F(NetUpnpTest, WithOnlyTheLoopbackNothingIsMapped) {
  {
    CUpnpPortMapper mapper(Recording(log), Table({0x7F000001}));
    EXPECT_EQ(mapper.GetLocalAddress(), "");
    mapper.AddMapping(2802, CUpnpPortMapper::kProtocolUdp, u"Mythbinder 2");
    mapper.AddMapping(2803, CUpnpPortMapper::kProtocolUdp, u"Mythbinder 2");
  }
  EXPECT_EQ(log.created, 0) << "no router is asked without an address to map to";
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(HasLine("UPnP: failed to add port mapping from port 2802 (UDP) to (null)"));
  EXPECT_TRUE(HasLine("UPnP: failed to add port mapping from port 2803 (UDP) to (null)"));
}

TEST_F(NetUpnpTest, TheLastAddressThatIsNotTheLoopbackIsMappedAndRemovedOnce) {
  CUpnpPortMapper mapper(Recording(log), Table({0x0A000005, 0x7F000001, 0xC0A80107, 0x7F000001}));
  EXPECT_EQ(mapper.GetLocalAddress(), "192.168.1.7");
  mapper.AddMapping(2802, CUpnpPortMapper::kProtocolUdp, u"Mythbinder 2");
  mapper.AddMapping(2803, CUpnpPortMapper::kProtocolTcp, u"Mythbinder 2");
  EXPECT_TRUE(HasLine("UPnP: added port mapping from port 2802 (UDP) to 192.168.1.7"));
  mapper.RemoveMappings();
  // The second call finds nothing left to remove; otherwise the list below would have more than
  // two remove lines.
  mapper.RemoveMappings();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"add 2802 UDP 2802 192.168.1.7 on Mythbinder 2",
                                                 "add 2803 TCP 2803 192.168.1.7 on Mythbinder 2", "remove 2802 UDP",
                                                 "remove 2803 TCP"}));
}

TEST_F(NetUpnpTest, RouterFailuresOnlyLog) {
  // Creating the mapper is enough to get this failure logged; no mapping has to be requested.
  log.createError = 5;
  { CUpnpPortMapper mapper(Recording(log), Table({0x0A000005})); }
  EXPECT_TRUE(HasLine("UPnP initialization failed at CoCreateInstance(), hr = 5"));
  log.createError = 0;
  log.collectionError = 7;
  {
    CUpnpPortMapper mapper(Recording(log), Table({0x0A000005}));
    mapper.AddMapping(2802, CUpnpPortMapper::kProtocolUdp, u"Mythbinder 2");
  }
  EXPECT_TRUE(HasLine("UPnP initialization failed while creating static port mapping collection, hr = 7"));
  EXPECT_TRUE(HasLine("UPnP: failed to add port mapping from port 2802 (UDP) to 10.0.0.5"));
  log.collectionError = 0;
  log.addError = 718;
  log.calls.clear();
  {
    // The mapper is destroyed before the calls are compared, so a removal made on the way out
    // would show up in the list.
    CUpnpPortMapper mapper(Recording(log), Table({0x0A000005}));
    mapper.AddMapping(2802, CUpnpPortMapper::kProtocolUdp, u"Mythbinder 2");
  }
  // A refused mapping is not removed later.
  EXPECT_EQ(log.calls, std::vector<std::string>{"add 2802 UDP 2802 10.0.0.5 on Mythbinder 2"});
}

TEST_F(NetUpnpTest, HostingMapsThePortsOnlyWhenTheSettingIsOn) {
  const uint16_t port = NetFreePort();
  const std::string none;
  {
    SNetConnectionOptions options = NetTestOptions(port);
    options.createUpnp = Recording(log);
    // Factory and table are in place in this run too, so the empty log is due to the setting
    // alone.
    options.readAddressTable = Table({0x0A000005});
    CNetConnectionDPlay connection(u"Host", false, options);
    ASSERT_NE(connection.StartHost(u"S", u"", 4, NetView(none), NetView(none)), nullptr);
    connection.StopHost();
  }
  EXPECT_EQ(log.created, 0) << "port mapping is off by default";
  EXPECT_TRUE(log.calls.empty());

  SNetConnectionOptions options = NetTestOptions(port);
  options.settings.upnp = 1;
  options.createUpnp = Recording(log);
  options.readAddressTable = Table({0x0A000005});
  CNetConnectionDPlay connection(u"Host", false, options);
  // The router is asked for when the connection is built, before hosting starts; the mappings
  // follow with StartHost.
  EXPECT_EQ(log.created, 1);
  ASSERT_NE(connection.StartHost(u"S", u"", 4, NetView(none), NetView(none)), nullptr);
  const std::string p = std::to_string(port);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"add " + p + " UDP " + p + " 10.0.0.5 on Mythbinder 2",
                                                 "add 2803 UDP 2803 10.0.0.5 on Mythbinder 2"}));
  connection.StopHost();
  // Two adds and two removes. The first pair uses the session's port, the second 2803, and the
  // removes come in the order of the adds.
  EXPECT_EQ(log.calls.size(), 4u);
  EXPECT_EQ(log.calls[2], "remove " + p + " UDP");
  EXPECT_EQ(log.calls[3], "remove 2803 UDP");
}
