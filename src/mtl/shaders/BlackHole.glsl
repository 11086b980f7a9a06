// A translucent vortex: an inner environment cube seen along the viewing
// direction, displaced by two layers of scrolling noise and faded by the
// noise, the vertex alpha and the draw's opacity. T0 the direction with its
// depth part shrunk to a quarter, T1 noise layer 1 (w: vertex alpha), T2
// noise layer 2; model 1.1 puts the vertex alpha in C0 and a quarter of it
// in C1.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec4 in_BLENDWEIGHT0;
in vec4 in_BLENDINDICES0;

void vs_main() {
  vec4 object = vec4(in_POSITION0.xyz, 1.0);
  vec4 p = object;
#ifdef SKINNED
  ivec4 bone = ivec4(in_BLENDINDICES0.zyxw * 765.005859);
  vec3 sp = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    int r = REG_PALETTE + bone[i];
    sp += in_BLENDWEIGHT0[i] * vec3(dot(p, c[r]), dot(p, c[r + 1]), dot(p, c[r + 2]));
  }
  p = vec4(sp, 1.0);
#endif
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 q = world.xyz - c[7].xyz;
  vec3 axis = c[REG_VIEW_AXIS].xyz;
  float along = dot(q, axis);
  T0 = vec4(q - along * axis + 0.25 * along * axis, 0.0);
  T1 = vec4(object.xyz * c[REG_SCALE1].xyz + c[REG_OFFSET1].xyz, in_COLOR0.a);
#if MB_MODEL >= 20
  T2 = vec4(object.xyz * c[REG_SCALE2].xyz + c[REG_OFFSET2].xyz, 0.0);
#else
  C0 = vec4(in_COLOR0.a);
  C1 = vec4(0.25 * in_COLOR0.a);
#endif
}
#endif

#ifdef MB_PIXEL
uniform samplerCube s0;  // inner environment
uniform sampler3D s1;    // noise volume

vec4 ps_main() {
  float o = c[REG_OPACITY].w;
#if MB_MODEL >= 20
  float vA = T1.w;
  vec4 n = texture(s1, T2.xyz);
  vec4 m = texture(s1, T1.xyz + c[REG_SHAPE].x * n.rgb);
  vec3 warp = (m.r - 0.5) * c[REG_WARP_X].xyz + (m.g - 0.5) * c[REG_WARP_Y].xyz;
  vec3 env = texture(s0, normalize(T0.xyz) + warp).rgb;
  float alpha = clamp(((m.r + vA - 1.0) * c[REG_SHAPE].w + vA) * o, 0.0, 1.0);
  vec3 rgb = (env * c[REG_TINT].rgb + c[REG_ADD].rgb) * alpha * alpha;
  return vec4(rgb, alpha);
#else
  float vA = C0.a;
  vec3 env = texture(s0, T0.xyz).rgb;
  float na = texture(s1, T1.xyz).a;
  float alpha = clamp(4.0 * o * ((na - 0.5 + vA - 0.5) * c[REG_SHAPE].w + C1.a), 0.0, 1.0);
  return vec4(env * c[REG_TINT].rgb + c[REG_ADD].rgb, alpha);
#endif
}
#endif
