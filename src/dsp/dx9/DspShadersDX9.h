#pragma once
// The back end's table of shader objects and vertex declarations behind
// integer handles, with the handles last bound, so that a shader or a
// declaration goes to the device only when it changes.

#include <cstdint>
#include <vector>

#include "dsp/DspHandleTable.h"
#include "platform/display/DspDevice9Types.h"

class IDspDevice9;
class IDspShader9;
class IDspVertexDeclaration9;
class IDspVertexShader9;
class IDspPixelShader9;

class CDspShadersDX9 {
 public:
  enum EKind : uint32_t { kVertexShader = 0, kPixelShader = 1, kTextureShader = 2 };
  // A declaration keeps its element list up to and including the end element.
  static constexpr uint32_t kMaxElements = 101;

  CDspShadersDX9(IDspDevice9* device, uint32_t shaderCapacity, uint32_t declarationCapacity);
  ~CDspShadersDX9();
  CDspShadersDX9(const CDspShadersDX9&) = delete;
  CDspShadersDX9& operator=(const CDspShadersDX9&) = delete;

  bool CreateVertexShader(int32_t& handle, const SDspProgramDesc& program);
  bool CreatePixelShader(int32_t& handle, const SDspProgramDesc& program);
  void ReleaseShader(int32_t handle);
  // The list ends with the end element within kMaxElements; else false.
  bool CreateVertexDeclaration(const SDspVertexElement9* elements, int32_t& handle);
  bool SetVertexDeclaration(IDspDevice9* device, int32_t handle);
  // Bind when the handle differs from the one last bound.
  bool BindVertexShader(int32_t handle);
  bool BindPixelShader(int32_t handle);
  // A new frame: nothing is known to be bound.
  void ForgetBindings();
  void SetDevice(IDspDevice9* device);

  const std::vector<SDspVertexElement9>* GetDeclarationElements(int32_t handle) const;

  // The table of the device, or null.
  static CDspShadersDX9* Get() { return s_instance; }

 private:
  struct SShader {
    IDspShader9* object = nullptr;
    EKind kind = kVertexShader;
  };
  struct SDeclaration {
    IDspVertexDeclaration9* object = nullptr;
    std::vector<SDspVertexElement9> elements;
  };
  bool AddShader(IDspShader9* object, EKind kind, int32_t& handle);

  IDspDevice9* m_device;
  int32_t m_boundVertexShader = -1;
  int32_t m_boundPixelShader = -1;
  int32_t m_boundDeclaration = -1;
  CDspHandleTable<SShader> m_shaders;
  CDspHandleTable<SDeclaration> m_declarations;
  static CDspShadersDX9* s_instance;
};

// Builds the declaration of up to four (wanted elements, stream format) pairs
// and has the shader table create it.
bool BuildVertexDeclaration(const uint32_t* wanted, const uint32_t* formats, uint32_t streamCount, int32_t& handle);

// One created vertex or pixel shader each, released with the wrapper.
class CDspVertexShaderDX9 {
 public:
  CDspVertexShaderDX9(IDspDevice9* device, const SDspProgramDesc& program);
  ~CDspVertexShaderDX9();
  CDspVertexShaderDX9(const CDspVertexShaderDX9&) = delete;
  CDspVertexShaderDX9& operator=(const CDspVertexShaderDX9&) = delete;
  // Makes it the device's vertex shader; nothing when creation failed.
  void Set(IDspDevice9* device) const;
  bool IsValid() const { return m_shader != nullptr; }

 private:
  IDspVertexShader9* m_shader = nullptr;
};

class CDspPixelShaderDX9 {
 public:
  CDspPixelShaderDX9(IDspDevice9* device, const SDspProgramDesc& program);
  ~CDspPixelShaderDX9();
  CDspPixelShaderDX9(const CDspPixelShaderDX9&) = delete;
  CDspPixelShaderDX9& operator=(const CDspPixelShaderDX9&) = delete;
  void Set(IDspDevice9* device) const;
  bool IsValid() const { return m_shader != nullptr; }

 private:
  IDspPixelShader9* m_shader = nullptr;
};
