// Water decals: the shared decal grid placed at the water level and moved
// by four waves (REG_W0..3 wave vectors, REG_AM amplitudes, REG_DX / REG_DZ
// the slope rows), lit like the terrain, the decal texture projected by two
// planes. TDW_VS the lit vertex program (DIRECTIONAL, POINT_LIGHTS), TDW_RTSM
// the shadow-map depth, TDW_PS the pixel programs (SHADOW, IRREGULAR).
// REG_TIME = (time, (sum of amplitudes)^2, texture layer, water level).
// Varyings: T0 the texture coordinate, T1 the shadow coordinate, C0 the
// ambient and point light, C1 the sun.

#ifdef MB_VERTEX
in vec4 in_POSITION0;

// World position and wave normal of the grid vertex (column, row).
vec4 TdwSurface(out vec3 n) {
  float x = (in_POSITION0.x + c[REG_ORIGIN].x) * c[REG_UV_SCALE].x;
  float z = (in_POSITION0.y + c[REG_ORIGIN].y) * c[REG_UV_SCALE].y;
  vec4 t = c[REG_TIME];
  vec4 p = vec4(x, t.w, z, t.x);
  vec4 phase = vec4(dot(p, c[REG_W0]), dot(p, c[REG_W1]), dot(p, c[REG_W2]), dot(p, c[REG_W3]));
  vec4 f = fract(phase) - 0.5;
  vec4 sigma = mix(vec4(-1.0), vec4(1.0), lessThan(fract(phase * 0.5), vec4(0.5)));
  vec4 f2 = f * f;
  vec4 shape = sigma * (1.0 - 4.86 * f2 + 3.44 * f2 * f2);
  vec4 slope = sigma * (-9.72 * f + 13.76 * f2 * f);
  float h = dot(c[REG_AM], shape);
  n = normalize(vec3(2.0 * h * dot(slope, c[REG_DX]), 1.0, 2.0 * h * dot(slope, c[REG_DZ])));
  // Never above the water level.
  return vec4(x, t.w + h * h - t.y, z, 1.0);
}

#ifdef TDW_VS
void vs_main() {
  vec3 n;
  vec4 world = TdwSurface(n);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 ambient = c[REG_AMB].rgb + c[REG_AMB + 1].rgb * n.y;
  vec3 sun = max(dot(n, c[REG_DIR].xyz), 0.0) * c[REG_DIR + 1].rgb;
  vec3 points = vec3(0.0);
#ifdef POINT_LIGHTS
  for (int k = 0; k < POINT_LIGHTS; ++k) {
    vec4 lp = c[REG_POINT + 2 * k];
    vec3 d = lp.xyz - world.xyz;
    float r2 = dot(d, d);
    float a = max(1.0 - r2 * lp.w, 0.0) / (1.0 + 31.0 * r2 * lp.w);
    points += max(dot(n, d * inversesqrt(max(r2, 1e-12))), 0.0) * a * c[REG_POINT + 2 * k + 1].rgb;
  }
#endif
  C0 = vec4(ambient + points, 1.0);
  C1 = vec4(sun, 1.0);
#if MB_MODEL >= 20
  T0 = vec4(dot(world, c[REG_U_PLANE]), dot(world, c[REG_V_PLANE]), c[REG_TIME].z, 1.0);
  T1 = vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
            dot(world, c[REG_SHADOW3]));
#else
  // From the undisplaced position.
  vec4 still = vec4(world.x, c[REG_TIME].w, world.z, 1.0);
  T0 = vec4(dot(still, c[REG_U_PLANE]), dot(still, c[REG_V_PLANE]), c[REG_TIME].z, 1.0);
#endif
}
#endif

#ifdef TDW_RTSM
void vs_main() {
  vec3 n;
  vec4 world = TdwSurface(n);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  float cosine = dot(n, c[REG_DIR].xyz);
  float sine = sqrt(max(1.0 - cosine * cosine, 0.0));
  float depth = dot(world, c[REG_DEPTH_PLANE]);
  T0 = vec4(depth + c[REG_DEPTH_BIAS].x + c[REG_DEPTH_BIAS].y * sine / (abs(cosine) + 0.0625), 0.0, 0.0, 1.0);
}
#endif
#endif

#if defined(MB_PIXEL) && defined(TDW_PS)
#ifdef SHADOW
uniform sampler2D s0;  // decal texture
uniform sampler2D s1;  // shadow map
const vec2 kTdwTaps[12] = vec2[12](
    vec2(-0.0000375, 0.00007875), vec2(0.00013275, 0.00048525), vec2(0.000513, 0.00020475),
    vec2(0.00060825, 0.00031575), vec2(-0.00031875, -0.00068625), vec2(-0.000519, -0.000651),
    vec2(0.0004065, 0.00111825), vec2(0.000855, -0.000909), vec2(-0.000906, -0.0008985),
    vec2(-0.00139125, -0.000003), vec2(-0.00056475, 0.00128925), vec2(0.00057975, -0.0015315));
float TdwShadow() {
  vec2 uv = T1.xy / T1.w;
#ifdef IRREGULAR
  // Three groups of four taps, averaged.
  float lit = 0.0;
  for (int i = 0; i < 12; ++i) lit += texture(s1, uv + kTdwTaps[i]).r >= T1.z ? 1.0 : 0.0;
  return lit / 12.0;
#else
  return texture(s1, uv).r >= T1.z ? 1.0 : 0.0;
#endif
}
#else
uniform sampler2D s0;
#endif

vec4 ps_main() {
  vec4 tex = texture(s0, T0.xy);
  float s = 1.0;
#ifdef SHADOW
  s = TdwShadow();
#endif
  float a = tex.a * c[REG_COLOR].a;
  vec3 rgb = (tex.rgb * (C0.rgb + C1.rgb * s) * c[REG_COLOR].rgb + c[REG_ADD].rgb) * a * a;
  return vec4(rgb, a);
}
#endif
