#pragma once
// The effect node as the visual manager sees it: a start and an end time on
// the frame timer's clock (both 0: endless), read when the manager looks,
// so a window changed after creation counts. Mixed into the scene nodes of
// the effect layer; a node going away leaves the manager's timed and named
// maps itself, whoever deletes it.

class CVisFxNode {
 public:
  CVisFxNode() = default;
  CVisFxNode(const CVisFxNode&) = delete;
  CVisFxNode& operator=(const CVisFxNode&) = delete;
  virtual ~CVisFxNode();

  virtual double GetStartTime() const = 0;
  virtual double GetEndTime() const = 0;
  // Endless nodes take no part in the timed sweep; named effects keep only
  // these.
  virtual bool IsEndless() const { return GetStartTime() == 0.0 && GetEndTime() == 0.0; }
};
