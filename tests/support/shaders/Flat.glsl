// Untransformed or transformed colour and one texture: screen quads, debug
// geometry and the display tests. c0-c3: the rows of the position transform.
// Feature keys: TRANSFORM (apply c0-c3), TEXTURED (multiply by stage 0).
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec4 in_TEXCOORD0;
void vs_main() {
#ifdef TRANSFORM
  gl_Position = vec4(dot(in_POSITION0, c[0]), dot(in_POSITION0, c[1]), dot(in_POSITION0, c[2]), dot(in_POSITION0, c[3]));
#else
  gl_Position = in_POSITION0;
#endif
  C0 = in_COLOR0;
  T0 = in_TEXCOORD0;
}
#endif
#ifdef MB_PIXEL
#ifdef TEXTURED
uniform sampler2D s0;
#endif
vec4 ps_main() {
#ifdef TEXTURED
  return C0 * texture(s0, T0.xy);
#else
  return C0;
#endif
}
#endif
