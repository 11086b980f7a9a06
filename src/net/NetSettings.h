#pragma once
// The network settings, section "Network" of the user's settings.

#include <cstdint>
#include <string>

#include "net/NetTypes.h"

struct SNetSettings {
  // "net_port": the port sessions are hosted and searched on.
  uint32_t gamePort = kNetGamePort;
  // "net_search_hosts": the addresses a search without a host name asks,
  // separated by commas, semicolons or spaces; each may name its port.
  std::string searchHosts = "127.0.0.1";
  // "net_search_broadcast": such a search also asks the hosts of the local
  // network: "auto" by each interface's broadcast address, or broadcast
  // addresses in the form above (127.255.255.255: the hosts of this
  // machine). Empty, the default, sends no broadcast.
  std::string searchBroadcast;
  // "net_bind_address": the local interface sessions are hosted and searched
  // on; empty: every interface.
  std::string bindAddress;
  // "net_upnp": 1 asks the router to forward the game's ports.
  uint32_t upnp = 0;
  // "net_natresolver_host", "net_natresolver_password": the address resolver
  // of Internet games (none when empty). The password is never logged.
  std::string natResolverHost;
  std::string natResolverPassword;
  // "net_peer_timeout": milliseconds after which a silent peer is dropped.
  uint32_t peerTimeoutMs = 10000;
  // "net_orders_per_step": on the host, the orders of one player relayed per
  // step of the game; an honest player gives a few.
  uint32_t ordersPerStep = 100;
  // "net_pending_per_address", "net_pending_total", "net_pending_timeout":
  // on the host, connections not yet joined per address and in all, and the
  // milliseconds one may take to join.
  uint32_t pendingPerAddress = 4;
  uint32_t pendingTotal = 16;
  uint32_t pendingTimeoutMs = 3000;

  static constexpr const char* kSection = "Network";
  static SNetSettings Read();
};
