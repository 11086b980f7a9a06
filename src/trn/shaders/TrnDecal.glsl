// The static terrain decals: the decal's own terrain mesh (short column and
// row, normal x and z, height), its textures projected by two planes and lit
// like the terrain. Vertex registers: c3-c6 world to clip, c7 the eye;
// REG_GRID_SCALE / REG_GRID_OFFSET cell to world, REG_LM_SCALE /
// REG_LM_OFFSET cell to light-map texel, REG_PREV0/1 and REG_CUR0/1 the
// previous and current sun-shadow columns, REG_U_PLANE / REG_V_PLANE, and
// with model 2.0 REG_SHADOW0-3 (shadow-map rows) and REG_LIGHT (direction
// towards the light). Pixel registers: REG_LIGHT (direction, opacity),
// REG_DIRECT, REG_AMBIENT (halved for model 1.x), REG_BLEND (w: sun-shadow
// blend), REG_TINT, REG_ADD. Varyings: T0 decal, T1 light map, T2 / T3 sun
// shadow, T4 shadow map, T5 half vector, C0 the packed normal.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_TEXCOORD0;
in vec4 in_TEXCOORD4;

void vs_main() {
  vec2 cell = in_POSITION0.xy;
  vec4 world = vec4(cell.x * c[REG_GRID_SCALE].x + c[REG_GRID_OFFSET].x, in_TEXCOORD4.x,
                    cell.y * c[REG_GRID_SCALE].y + c[REG_GRID_OFFSET].y, 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec2 n = in_TEXCOORD0.xy;
  vec3 normal = vec3(n.x, sqrt(max(1.0 - n.x * n.x - n.y * n.y, 0.0)), n.y);
  C0 = vec4(normal * 0.5 + 0.5, 1.0);
  T0 = vec4(dot(world, c[REG_U_PLANE]), dot(world, c[REG_V_PLANE]), 0.0, 1.0);
  T1 = vec4(cell * c[REG_LM_SCALE].xy + c[REG_LM_OFFSET].xy, 0.0, 1.0);
  T2 = vec4(dot(world, c[REG_PREV0]), dot(world, c[REG_PREV1]), 0.0, 1.0);
  T3 = vec4(dot(world, c[REG_CUR0]), dot(world, c[REG_CUR1]), 0.0, 1.0);
#if MB_MODEL >= 20
  T4 = vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
            dot(world, c[REG_SHADOW3]));
  T5 = vec4(normalize(c[7].xyz - world.xyz) + c[REG_LIGHT].xyz, 0.0);
#endif
}
#endif

#ifdef MB_PIXEL
#define TDS_STAGE_(n) s##n
#define TDS_STAGE(n) TDS_STAGE_(n)
uniform sampler2D s0, s1, s2, s3, s4;
#ifdef SHADOW
uniform sampler2D s5;
const vec2 kTdsTaps[8] = vec2[8](vec2(-0.0000375, 0.00007875), vec2(0.00013275, 0.00048525),
                                 vec2(0.000513, 0.00020475), vec2(0.00060825, 0.00031575),
                                 vec2(-0.00031875, -0.00068625), vec2(-0.000519, -0.000651),
                                 vec2(0.0004065, 0.00111825), vec2(0.000855, -0.000909));
// 1 lit, 0 shadowed; the irregular filter averages eight depth tests.
float TdsShadow() {
  vec2 uv = T4.xy / T4.w;
#ifdef IRREGULAR
  float lit = 0.0;
  for (int i = 0; i < 8; ++i) lit += T4.z < texture(TDS_STAGE(S_SHADOW), uv + kTdsTaps[i]).r ? 1.0 : 0.0;
  return lit / 8.0;
#else
  return T4.z < texture(TDS_STAGE(S_SHADOW), uv).r ? 1.0 : 0.0;
#endif
}
#endif

vec4 ps_main() {
  vec4 t1 = texture(TDS_STAGE(S_FIRST), T0.xy);
  vec4 lm = texture(TDS_STAGE(S_LIGHTMAP), T1.xy);
  vec4 sunPrevious = texture(TDS_STAGE(S_SUN_PREVIOUS), T2.xy);
  vec4 sunCurrent = texture(TDS_STAGE(S_SUN_CURRENT), T3.xy);
  float sun = sunPrevious.w + clamp(c[REG_BLEND].w, 0.0, 1.0) * (sunCurrent.z - sunPrevious.w);
#ifdef SHADOW
  sun *= TdsShadow();
#endif
  vec3 l = c[REG_LIGHT].xyz;
  float alpha = t1.a * c[REG_LIGHT].w;
#if MB_MODEL >= 20
  vec4 t2 = texture(TDS_STAGE(S_SECOND), T0.xy);
  vec3 d = sun * c[REG_DIRECT].rgb;
  vec3 n = normalize(2.0 * C0.xyz - 1.0);
  vec3 h = normalize(T5.xyz);
  float specular = pow(clamp(dot(n, h), 0.0, 1.0), 16.0);
  float diffuse = clamp(dot(n, l), 0.0, 1.0);
  vec3 a = t2.a * c[REG_AMBIENT].rgb;
  vec4 l2 = lm * lm;
  vec3 rgb = t1.rgb * (d * diffuse + a + l2.rgb * 9.0) + t2.rgb * (d * specular * 8.5 + a + l2.rgb * 9.0);
  rgb = (rgb * c[REG_TINT].rgb + c[REG_ADD].rgb) * l2.a * alpha * alpha;
  return vec4(rgb, alpha);
#else
  // No specular, no second texture, no squared light map.
  vec3 n = 2.0 * C0.xyz - 1.0;
  float diffuse = clamp(dot(n, l), 0.0, 1.0);
  vec3 lit = lm.rgb + diffuse * sun * c[REG_DIRECT].rgb + c[REG_AMBIENT].rgb;
  vec3 rgb = clamp(2.0 * t1.rgb * lit * c[REG_TINT].rgb + c[REG_ADD].rgb, 0.0, 1.0) * lm.a;
  return vec4(rgb, alpha);
#endif
}
#endif
