#pragma once
// The visual clock in its least form, until the visual main exists: it only
// exists, with the value it was created with.

#include <cstdint>

class CVisTime {
 public:
  static CVisTime* CreateInstance(int32_t value);
  static CVisTime* Instance();
  static void DestroyInstance();

  int32_t GetValue() const { return m_value; }

 private:
  explicit CVisTime(int32_t value) : m_value(value) {}
  int32_t m_value;
};
