// Fog volumes. Model 2.0: T0 the projective screen coordinate of the clip
// position (x, y, w) with the fog surface's stored depth in z, T1 the mesh's
// texture coordinate; the pixel program turns the thickness of fog between
// the surface and the scene depth behind it into premultiplied fog colour.
// Models 1.x draw position only, in opaque red.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_TEXCOORD0;

void vs_main() {
  vec4 world = vec4(dot(vec4(in_POSITION0.xyz, 1.0), c[0]), dot(vec4(in_POSITION0.xyz, 1.0), c[1]),
                    dot(vec4(in_POSITION0.xyz, 1.0), c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
#if MB_MODEL >= 20
  vec4 p = gl_Position;
  // Row-vector screen matrix: p . (rows REG_SCREEN .. REG_SCREEN + 3).
  vec4 s = p.x * c[REG_SCREEN] + p.y * c[REG_SCREEN + 1] + p.z * c[REG_SCREEN + 2] + p.w * c[REG_SCREEN + 3];
  T0 = vec4(s.x, s.y, dot(world, c[REG_DEPTH_PLANE]), s.w);
  T1 = in_TEXCOORD0;
#else
  T0 = vec4(0.0);
  T1 = vec4(0.0);
#endif
}
#endif

#ifdef MB_PIXEL
#if MB_MODEL >= 20
uniform sampler2D s0;  // scene depth
uniform sampler2D s1;  // density map

vec4 ps_main() {
  float sceneDepth = texture(s0, T0.xy / T0.w).r;
  float d = texture(s1, T1.xy + c[REG_SCROLL].xy).r;
  float k = 1.0 - c[REG_SCROLL].w + c[REG_SCROLL].w * d;
  float thickness = sceneDepth - T0.z;
  float alpha = 1.0 - exp2(-thickness * c[REG_FOG].w * k * 1.44269502);
  return vec4(c[REG_FOG].rgb * alpha, alpha) + 0.0 * c[REG_SWITCH];
}
#else
vec4 ps_main() { return vec4(1.0, 0.0, 0.0, 1.0); }
#endif
#endif
