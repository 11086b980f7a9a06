#pragma once
// Records that have display models: units, buildings, objects, deposits.

class CResModelList;

class CResBase {
 public:
  virtual const CResModelList& GetModels() const = 0;

 protected:
  CResBase() = default;
  CResBase(const CResBase&) = default;
  CResBase& operator=(const CResBase&) = default;
  ~CResBase() = default;
};
