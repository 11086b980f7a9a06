#pragma once
// Debug geometry of the visual world: objects under keys that the main
// view's background step draws in key order, and lines in one colour as the
// common such object (position-only vertices staged in a stream mesh, drawn
// as a line list).

#include <cstdint>
#include <map>
#include <memory>

class CDspMesh;
class CDspMonoColorMaterial;
class CDspView;
class CGeoVector3;
struct SDspDrawParams;
struct SDspVertex_XYZ;
template <class V>
class CDspStreamMesh;

class IVisDebugDraw {
 public:
  virtual ~IVisDebugDraw() = default;
  virtual void Draw(CDspView& view, const SDspDrawParams& params) = 0;
};

class CVisDebugLines final : public IVisDebugDraw {
 public:
  explicit CVisDebugLines(const float color[3]);
  ~CVisDebugLines() override;
  CVisDebugLines(const CVisDebugLines&) = delete;
  CVisDebugLines& operator=(const CVisDebugLines&) = delete;

  void AddLine(const CGeoVector3& from, const CGeoVector3& to);
  void Clear();
  uint32_t GetLineCount() const;
  CDspMesh& GetMesh();
  // Nothing without lines (the stream mesh refuses an empty update).
  void Draw(CDspView& view, const SDspDrawParams& params) override;

 private:
  std::unique_ptr<CDspStreamMesh<SDspVertex_XYZ>> m_mesh;
  std::unique_ptr<CDspMonoColorMaterial> m_material;
};

// The draw list: a key holds one object (owned); a key set again replaces it,
// a key set to null is removed.
class CVisDebugDrawList {
 public:
  CVisDebugDrawList();
  ~CVisDebugDrawList();
  CVisDebugDrawList(const CVisDebugDrawList&) = delete;
  CVisDebugDrawList& operator=(const CVisDebugDrawList&) = delete;

  IVisDebugDraw* Set(uint32_t key, std::unique_ptr<IVisDebugDraw> draw);
  void Remove(uint32_t key);
  IVisDebugDraw* Find(uint32_t key) const;
  size_t GetCount() const { return m_draws.size(); }
  void Draw(CDspView& view, const SDspDrawParams& params);

 private:
  std::map<uint32_t, std::unique_ptr<IVisDebugDraw>> m_draws;
};
