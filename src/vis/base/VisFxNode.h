#pragma once
// The effect node as the visual manager sees it: a start and an end time on
// the frame timer's clock (both 0: endless), read when the manager looks,
// so a window changed after creation counts. Mixed into the scene nodes of
// the effect layer; a node going away leaves the timed and named maps of the
// manager that holds it itself, whoever deletes it.
//
// Effect nodes die in several places (the timed sweep, their parent's
// destruction, a watched entity going), so a visual that keeps one holds a
// weak reference: it reads null once the node is gone.

#include <cstdint>

class CVisFxWeakRef;
class CVisManager;

class CVisFxNode {
 public:
  CVisFxNode() = default;
  CVisFxNode(const CVisFxNode&) = delete;
  CVisFxNode& operator=(const CVisFxNode&) = delete;
  // Nulls every weak reference, then leaves the maps of its manager.
  virtual ~CVisFxNode();

  virtual double GetStartTime() const = 0;
  virtual double GetEndTime() const = 0;
  // Endless nodes take no part in the timed sweep; named effects keep only
  // these.
  virtual bool IsEndless() const { return GetStartTime() == 0.0 && GetEndTime() == 0.0; }

 private:
  friend class CVisFxWeakRef;
  friend class CVisManager;
  // The head of the intrusive list of references to this node.
  CVisFxWeakRef* m_refs = nullptr;
  // The manager whose maps hold the node, set while any does; the named
  // lists may list it several times.
  CVisManager* m_manager = nullptr;
  bool m_timed = false;
  uint32_t m_namedUses = 0;
};

// A reference that reads null once its node has been deleted. Copies refer
// to the same node; the list lives in the node, so nothing is allocated.
// Main thread only, as the scene is.
class CVisFxWeakRef {
 public:
  CVisFxWeakRef() = default;
  explicit CVisFxWeakRef(CVisFxNode* node) { Reset(node); }
  CVisFxWeakRef(const CVisFxWeakRef& other) { Reset(other.m_node); }
  CVisFxWeakRef& operator=(const CVisFxWeakRef& other) {
    if (this != &other) Reset(other.m_node);
    return *this;
  }
  ~CVisFxWeakRef() { Reset(nullptr); }

  CVisFxNode* Get() const { return m_node; }
  void Reset(CVisFxNode* node = nullptr);

 private:
  friend class CVisFxNode;
  CVisFxNode* m_node = nullptr;
  CVisFxWeakRef* m_prev = nullptr;
  CVisFxWeakRef* m_next = nullptr;
};

// The typed form: `T` is an effect node class (a CVisFxNode and whatever
// the holder uses of it). Only assigning needs `T` complete, so headers can
// hold one of a declared class.
template <class T>
class TVisFxHandle {
 public:
  TVisFxHandle() = default;
  // Implicit, so a holder is assigned like the pointer it stands for.
  TVisFxHandle(T* node) : m_ref(node), m_node(node) {}
  TVisFxHandle& operator=(T* node) {
    m_ref.Reset(node);
    m_node = node;
    return *this;
  }

  T* Get() const { return m_ref.Get() ? m_node : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return m_ref.Get() != nullptr; }

 private:
  CVisFxWeakRef m_ref;
  T* m_node = nullptr;
};
