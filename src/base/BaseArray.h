#pragma once
// Growable array with 64-byte aligned storage, for data that vector units and
// the display stream through. It grows to max(needed, count * 3 / 2 + 16)
// elements and keeps its storage when emptied, so per-frame lists stop
// allocating once they have reached their working size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <class T>
class CBaseArray {
 public:
  static constexpr size_t kAlignment = 64;

  CBaseArray() = default;
  CBaseArray(std::initializer_list<T> items) {
    Reserve(static_cast<uint32_t>(items.size()));
    for (const T& v : items) Add(v);
  }
  CBaseArray(const CBaseArray& o) {
    Reserve(o.m_count);
    for (uint32_t i = 0; i < o.m_count; ++i) new (m_data + i) T(o.m_data[i]);
    m_count = o.m_count;
  }
  CBaseArray(CBaseArray&& o) noexcept
      : m_data(std::exchange(o.m_data, nullptr)),
        m_count(std::exchange(o.m_count, 0)),
        m_capacity(std::exchange(o.m_capacity, 0)) {}
  CBaseArray& operator=(const CBaseArray& o) {
    if (this != &o) {
      CBaseArray copy(o);
      Swap(copy);
    }
    return *this;
  }
  CBaseArray& operator=(CBaseArray&& o) noexcept {
    if (this != &o) {
      Free();
      Swap(o);
    }
    return *this;
  }
  ~CBaseArray() { Free(); }

  void Swap(CBaseArray& o) noexcept {
    std::swap(m_data, o.m_data);
    std::swap(m_count, o.m_count);
    std::swap(m_capacity, o.m_capacity);
  }

  uint32_t GetCount() const { return m_count; }
  uint32_t GetCapacity() const { return m_capacity; }
  bool IsEmpty() const { return m_count == 0; }
  T* GetData() { return m_data; }
  const T* GetData() const { return m_data; }
  T& operator[](uint32_t i) { return m_data[i]; }
  const T& operator[](uint32_t i) const { return m_data[i]; }
  T& Back() { return m_data[m_count - 1]; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_count; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_count; }

  // Exactly `capacity` elements of storage unless there already is as much.
  void Reserve(uint32_t capacity) {
    if (capacity > m_capacity) Reallocate(capacity);
  }
  // New elements are value-initialised (zero for plain records).
  void Resize(uint32_t count) {
    if (count > m_count) {
      Grow(count);
      for (uint32_t i = m_count; i < count; ++i) new (m_data + i) T();
    } else {
      DestroyRange(count, m_count);
    }
    m_count = count;
  }
  // Opens `n` value-initialised elements at `position` and returns the first.
  T* Insert(uint32_t position, uint32_t n) {
    if (position > m_count) throw std::out_of_range("CBaseArray::Insert");
    Grow(Needed(n));
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memmove(static_cast<void*>(m_data + position + n), m_data + position, sizeof(T) * (m_count - position));
      for (uint32_t i = 0; i < n; ++i) new (m_data + position + i) T();
    } else {
      // Move the tail up from the back, constructing into raw slots past the end.
      for (uint32_t i = m_count; i > position; --i) {
        T* dst = m_data + i - 1 + n;
        if (i - 1 + n >= m_count) {
          new (dst) T(std::move(m_data[i - 1]));
        } else {
          *dst = std::move(m_data[i - 1]);
        }
      }
      for (uint32_t i = position; i < position + n; ++i) {
        if (i < m_count) {
          m_data[i] = T();
        } else {
          new (m_data + i) T();
        }
      }
    }
    m_count += n;
    return m_data + position;
  }
  T& Add(const T& v) {
    if (m_count == m_capacity) {
      T copy(v);  // `v` may live in this array
      Grow(m_count + 1);
      return *new (m_data + m_count++) T(std::move(copy));
    }
    return *new (m_data + m_count++) T(v);
  }
  T& Add(T&& v) {
    if (m_count == m_capacity) {
      T moved(std::move(v));
      Grow(m_count + 1);
      return *new (m_data + m_count++) T(std::move(moved));
    }
    return *new (m_data + m_count++) T(std::move(v));
  }
  // Removes `n` elements at `position`, closing the gap.
  void Remove(uint32_t position, uint32_t n = 1) {
    if (position > m_count || n > m_count - position) throw std::out_of_range("CBaseArray::Remove");
    std::move(m_data + position + n, m_data + m_count, m_data + position);
    DestroyRange(m_count - n, m_count);
    m_count -= n;
  }
  // Empties the array and keeps its storage.
  void Clear() {
    DestroyRange(0, m_count);
    m_count = 0;
  }
  // Empties the array and frees its storage.
  void Free() {
    Clear();
    if (m_data) ::operator delete(m_data, std::align_val_t(kAlignment));
    m_data = nullptr;
    m_capacity = 0;
  }

 private:
  uint32_t Needed(uint32_t n) const {
    if (n > UINT32_MAX - m_count) throw std::length_error("CBaseArray");
    return m_count + n;
  }
  void Grow(uint32_t needed) {
    if (needed <= m_capacity) return;
    const uint64_t policy = uint64_t(m_count) * 3 / 2 + 16;
    Reallocate(static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(needed, policy), UINT32_MAX)));
  }
  void Reallocate(uint32_t capacity) {
    T* fresh = static_cast<T*>(::operator new(sizeof(T) * size_t(capacity), std::align_val_t(kAlignment)));
    for (uint32_t i = 0; i < m_count; ++i) {
      new (fresh + i) T(std::move(m_data[i]));
      m_data[i].~T();
    }
    if (m_data) ::operator delete(m_data, std::align_val_t(kAlignment));
    m_data = fresh;
    m_capacity = capacity;
  }
  void DestroyRange(uint32_t from, uint32_t to) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (uint32_t i = from; i < to; ++i) m_data[i].~T();
    }
  }

  T* m_data = nullptr;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
};
