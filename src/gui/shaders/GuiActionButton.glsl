// The action button's icon: two colour transforms, the first where the
// clock's alpha lies within the progress (clockwise from 12 o'clock), the
// second elsewhere; the icon's alpha stays. Each transform arrives split as
// weights with the saturation in w (REG_*_W), channel scales (REG_*_S) and
// the translation (REG_*_T), pre-scaled so that doubling restores them;
// REG_FIRST_T.w is the progress less 0.5. Samplers s0 (icon), s1 (clock).
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_TEXCOORD0;
in vec4 in_TEXCOORD1;
void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  gl_Position = vec4(dot(p, c[3]), dot(p, c[4]), dot(p, c[5]), dot(p, c[6]));
  T0 = in_TEXCOORD0;
  T1 = in_TEXCOORD1;
}
#endif
#ifdef MB_PIXEL
uniform sampler2D s0;
uniform sampler2D s1;
vec3 Transformed(vec3 icon, vec4 w, vec4 s, vec4 t) { return 2.0 * ((icon * w.w + dot(icon, w.rgb)) * s.rgb + t.rgb); }
vec4 ps_main() {
  vec4 icon = texture(s0, T0.xy);
  float clock = texture(s1, T1.xy).a;
  vec3 second = Transformed(icon.rgb, c[REG_SECOND_W], c[REG_SECOND_S], c[REG_SECOND_T]);
  vec3 first = Transformed(icon.rgb, c[REG_FIRST_W], c[REG_FIRST_S], c[REG_FIRST_T]);
  return vec4(clock - c[REG_FIRST_T].w > 0.5 ? second : first, icon.a);
}
#endif
