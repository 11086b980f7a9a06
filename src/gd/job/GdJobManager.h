#pragma once
// The job chains of one figure, in the order they run: the first is the
// current one, the others wait their turn. Every order that reaches a figure
// ends here. The manager never decides what a figure does; it orders chains
// and tells them to start, end, stop or resume, and when the last chain
// finishes it starts a new idle chain, so a figure always runs one (as long
// as an idle chain class is plugged in).
//
// Chains report their end synchronously and may be gone after any call into
// them: every operation reads the list again after each such call.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdFigure;
class CGdJobChain;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

class CGdJobManager {
 public:
  static constexpr uint8_t kVersion = 1;

  explicit CGdJobManager(CGdFigure* owner);
  // Drops the queue, then cancels and deletes the current chain until none is left.
  virtual ~CGdJobManager();
  CGdJobManager(const CGdJobManager&) = delete;
  CGdJobManager& operator=(const CGdJobManager&) = delete;

  // The running chain; null only before a figure's first chain (or without
  // an idle chain class).
  CGdJobChain* GetCurrentJobChain() const { return m_chains.empty() ? nullptr : m_chains.front().get(); }
  size_t GetChainCount() const { return m_chains.size(); }
  CGdJobChain* GetChain(size_t index) const { return index < m_chains.size() ? m_chains[index].get() : nullptr; }
  CGdFigure* GetOwner() const { return m_owner; }

  // A new order: the queue is dropped, the chain appended and the current
  // chain asked to end (cancelled when forced); an only chain is just kept,
  // for its creator to start.
  void SetNextJobChain(std::unique_ptr<CGdJobChain> chain, bool force);
  // Interrupts the current chain, puts the chain in front and starts it.
  void PushJobChain(std::unique_ptr<CGdJobChain> chain);
  // Behind all others; nothing else changes.
  void AppendJobChain(std::unique_ptr<CGdJobChain> chain);
  // Directly behind the current chain, which keeps running.
  void InsertNextJobChain(std::unique_ptr<CGdJobChain> chain);
  // Directly behind the current chain, which is cancelled.
  void InsertJobChainAndCancel(std::unique_ptr<CGdJobChain> chain);
  void RequestEndCurrentJobChain();
  void DropQueuedJobChains();
  // Drops the queue and aborts the current chain.
  void AbortJobChains();
  // Called by a chain's Finish; a chain not in the list is ignored.
  void OnJobChainFinished(uint32_t result, CGdJobChain* chain);
  // Attack, ranged attack, cast and rod chains.
  bool IsAttacking() const;
  void GetJobChainTypes(std::vector<uint32_t>& types) const;
  // A new idle chain appended and started when the list is empty.
  void EnsureChain();

  // Each chain's checksum, front first.
  void WriteCrc(CBaseStreamOutput& out);
  // Savegames only: u8 version 1, u16 count, the chains front first.
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);
  // Loaded chains are not started again. Another version, a count the bytes
  // left cannot hold or a chain without a class throws std::runtime_error.
  void Load(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  void Dump(CBaseStreamTextOutput& out);

 private:
  // The index of the chain, or -1.
  ptrdiff_t IndexOf(const CGdJobChain* chain) const;
  void InsertBehindCurrent(std::unique_ptr<CGdJobChain> chain);
  // Continues the chain now in front: resumed when it had started, else started.
  void ContinueFront();

  std::vector<std::unique_ptr<CGdJobChain>> m_chains;
  CGdFigure* m_owner;
  // While the manager goes, finished chains are not replaced by idle ones.
  bool m_closing = false;
};
