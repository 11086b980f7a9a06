#pragma once
// A 3x4 transform: three rotation (and scale) rows, then the translation.
// Points are row vectors: p' = p.x R0 + p.y R1 + p.z R2 + t.

#include "base/GeoMatrix.h"
#include "base/GeoVector3.h"

class CGeoTransform {
 public:
  CGeoMatrix33 rotation;
  CGeoVector3 translation;

  CGeoTransform() = default;
  CGeoTransform(const CGeoMatrix33& r, const CGeoVector3& t) : rotation(r), translation(t) {}

  void SetIdentity() { *this = CGeoTransform(); }
  void Set(const CGeoMatrix33& r, const CGeoVector3& t) {
    rotation = r;
    translation = t;
  }

  CGeoVector3 TransformVector(const CGeoVector3& v) const {
    return rotation.Row(0) * v.x + rotation.Row(1) * v.y + rotation.Row(2) * v.z;
  }
  CGeoVector3 TransformPoint(const CGeoVector3& p) const { return TransformVector(p) + translation; }
  // Moves the translation along the transform's own axes.
  void Translate(const CGeoVector3& v) { translation += TransformVector(v); }
  // The same, under the name the camera and effect code use.
  void TranslateLocal(const CGeoVector3& offset) { Translate(offset); }
  // Rows right = normalise(up x forward), up = forward x right, forward =
  // normalise(at - eye); translation eye. The caller makes sure that at - eye
  // has a horizontal part.
  void LookAt(const CGeoVector3& eye, const CGeoVector3& at, const CGeoVector3& up);

  // This transform first, then `b`.
  CGeoTransform operator*(const CGeoTransform& b) const {
    return {rotation * b.rotation, b.TransformPoint(translation)};
  }
  // Inverse of a rotation with uniform scale: the transpose divided by the
  // squared scale.
  CGeoTransform InverseRigid() const;

  bool operator==(const CGeoTransform&) const = default;
};
