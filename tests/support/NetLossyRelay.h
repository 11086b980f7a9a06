#pragma once
// A UDP relay on 127.0.0.1 between one client and a server port that drops,
// delays, duplicates and so reorders datagrams, each way, by a seeded rule:
// the bad network of the transport tests. The client sends to GetPort()
// instead of the server; the server sees the relay as the client.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>

struct STestLinkRule {
  double loss = 0.0;       // share of datagrams dropped
  double duplicate = 0.0;  // share of datagrams sent twice
  uint32_t minDelayMs = 0;  // each copy waits a uniform time in [min, max]
  uint32_t maxDelayMs = 0;
  bool silent = false;  // drops everything, both ways
};

class CTestLossyRelay {
 public:
  struct SStats {
    uint64_t forwarded = 0;
    uint64_t dropped = 0;
    uint64_t duplicated = 0;
  };

  CTestLossyRelay(uint16_t serverPort, uint64_t seed);
  ~CTestLossyRelay();
  CTestLossyRelay(const CTestLossyRelay&) = delete;
  CTestLossyRelay& operator=(const CTestLossyRelay&) = delete;

  uint16_t GetPort() const { return m_port; }
  void SetRule(const STestLinkRule& rule);
  SStats GetStats() const;

 private:
  void Run();

  int m_front = -1;  // the client's side
  int m_back = -1;   // the server's side
  uint16_t m_port = 0;
  uint16_t m_serverPort;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  STestLinkRule m_rule;
  SStats m_stats;
  std::mt19937_64 m_random;
  std::thread m_thread;
};
