// Cloud sprites: a density map lit by the sun through the cloud (a forward
// lobe towards the light) over a base colour. Vertex input: position, the
// "normal" as three scalars (x light factor, y density scale, z passed on),
// texture coordinate 0, colour 0 and colour 1. Model 2.0 varyings: T0 the
// texture coordinate, T1 (world - camera, normal z), T2 (light direction,
// density scale), T3 (light factor x light colour, brightness), C0 and C1
// the colours. Model 1.x: C1.a the density scale, T1 the brightness.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_COLOR0;
in vec4 in_COLOR1;

void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  T0 = in_TEXCOORD0;
  C0 = in_COLOR0;
#if MB_MODEL >= 20
  C1 = in_COLOR1;
  T1 = vec4(world.xyz - c[7].xyz, in_NORMAL0.z);
  T2 = vec4(normalize(c[REG_LIGHT_DIR].xyz), in_NORMAL0.y);
  T3 = vec4(in_NORMAL0.x * c[REG_LIGHT_COLOR].rgb, c[REG_LIGHT_COLOR].w);
#else
  C1 = vec4(in_COLOR1.rgb, in_NORMAL0.y);
  T1 = vec4(c[REG_LIGHT_COLOR].w);
#endif
}
#endif

#ifdef MB_PIXEL
uniform sampler2D s0;  // density map

vec4 ps_main() {
  vec4 T = texture(s0, T0.xy);
#if MB_MODEL >= 20
  vec3 V = normalize(T1.xyz);
  float t = exp2(-T.a * T2.w);
  float cosine = max(dot(V, T2.xyz), 0.0);
  float lobe = pow(cosine, 64.0 * t) * 32.0 * t;
  vec3 forward = lobe * T.rgb * C1.rgb * T3.rgb;
  vec3 b = 4.0 * C0.rgb;
  vec3 base = b * b * (C1.rgb * (T.rgb - 1.0) + 1.0);
  vec3 rgb = sqrt(max(base + forward, 0.0)) * T3.w;
  float alpha = clamp(1.0 - t, 0.0, 1.0) * C0.a;
  return vec4(rgb * alpha, alpha);
#else
  float a = clamp(T.a * C1.a * 0.5, 0.0, 1.0);
  vec4 r = vec4(4.0 * C0.rgb * (C1.rgb * T.rgb + 1.0 - C1.rgb), C0.a * a) * T1.x;
  return r * r.a;
#endif
}
#endif
