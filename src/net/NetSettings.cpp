/*
 * Builds the network settings from the "Network" section of the configuration. Each member's
 * initialiser is passed as the default for its key, and several numbers that would be unusable are
 * replaced after reading. Nothing is cached here, so every call asks the configuration again and
 * returns a separate copy.
 */
#include "net/NetSettings.h"

#include "base/Config.h"

SNetSettings SNetSettings::Read() {
  CConfig* config = CConfig::Instance();
  SNetSettings s;
  s.gamePort = config->GetUInt(kSection, "net_port", s.gamePort);
  // Out of range means the default port, not the nearest valid one: both 0 and 70000 give
  // kNetGamePort.
  if (s.gamePort == 0 || s.gamePort > 65535) s.gamePort = kNetGamePort;
  s.searchHosts = config->GetString(kSection, "net_search_hosts", s.searchHosts);
  s.searchBroadcast = config->GetString(kSection, "net_search_broadcast", s.searchBroadcast);
  s.bindAddress = config->GetString(kSection, "net_bind_address", s.bindAddress);
  s.upnp = config->GetUInt(kSection, "net_upnp", s.upnp);
  // Empty strings are written back as the (empty) default on every read.
  s.natResolverHost = config->GetString(kSection, "net_natresolver_host", s.natResolverHost);
  s.natResolverPassword = config->GetString(kSection, "net_natresolver_password", s.natResolverPassword);
  s.peerTimeoutMs = config->GetUInt(kSection, "net_peer_timeout", s.peerTimeoutMs);
  // `s` already holds the configured 0 here, so the default has to come from a fresh SNetSettings.
  if (s.peerTimeoutMs == 0) s.peerTimeoutMs = SNetSettings().peerTimeoutMs;
  s.ordersPerStep = config->GetUInt(kSection, "net_orders_per_step", s.ordersPerStep);
  // A budget of nothing would stop every player's orders.
  if (s.ordersPerStep == 0) s.ordersPerStep = SNetSettings().ordersPerStep;
  // 0 keeps the default: none of these may be switched off.
  const SNetSettings defaults;
  s.pendingPerAddress = config->GetUInt(kSection, "net_pending_per_address", s.pendingPerAddress);
  if (s.pendingPerAddress == 0) s.pendingPerAddress = defaults.pendingPerAddress;
  s.pendingTotal = config->GetUInt(kSection, "net_pending_total", s.pendingTotal);
  if (s.pendingTotal == 0) s.pendingTotal = defaults.pendingTotal;
  s.pendingTimeoutMs = config->GetUInt(kSection, "net_pending_timeout", s.pendingTimeoutMs);
  if (s.pendingTimeoutMs == 0) s.pendingTimeoutMs = defaults.pendingTimeoutMs;
  return s;
}
