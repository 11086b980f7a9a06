// Water and lava surfaces of the water material, and the second rushing
// water (R2_*), which moves its mesh with the same waves. The vertex programs (W_VS)
// animate the water grid with four waves; the pixel programs (W_PS) add the
// ripples, the environment, the planar reflection, the transmittance of the
// water column and the fog. Classes: W_MUL, W_ADD, W_SINGLE (plain passes),
// W_BR_MUL, W_BR_ADD (bump-reflection passes), W_LAVA, W_LAVA_DC,
// W_LAVA_NS (the lava surface).
//
// Vertex input: the position's first two values are the grid coordinates x
// and z; texture coordinate 6 holds the ground height relative to the level
// (negative below) and the wave displacement scale k.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_TEXCOORD6;

// The summed wave height at p (x, y, z, time) and each wave's slope.
float WaterWaveSum(vec4 p, out vec4 slope) {
  vec4 phase = vec4(dot(p, c[REG_W0]), dot(p, c[REG_W1]), dot(p, c[REG_W2]), dot(p, c[REG_W3]));
  vec4 f = fract(phase) - 0.5;
  vec4 sigma = mix(vec4(-1.0), vec4(1.0), lessThan(fract(phase * 0.5), vec4(0.5)));
  vec4 f2 = f * f;
  slope = sigma * (-9.72 * f + 13.76 * f2 * f);
  return dot(c[REG_AM], sigma * (1.0 - 4.86 * f2 + 3.44 * f2 * f2));
}

#ifdef W_VS
struct SWaterSurface {
  vec4 p;       // world position, w the time
  vec3 n;       // normal
  float depth;  // water above the ground (not clamped)
};

SWaterSurface WaterSurface() {
  vec4 g = c[REG_GRID];
  float t = c[REG_TIME].x;
  float sumA2 = c[REG_TIME].y;
  float k = in_TEXCOORD6.y;
  vec4 p = vec4(in_POSITION0.x * g.x, g.z, in_POSITION0.y * g.y, t);
  vec4 slope;
  float h = WaterWaveSum(p, slope);
  SWaterSurface s;
  // The crest of the summed wave touches the level; k = 0 keeps the level.
  float lift = (h * h - sumA2) * k;
  s.p = vec4(p.x, g.z + lift, p.z, t);
#ifdef REG_DX
  s.n = normalize(vec3(2.0 * h * k * dot(slope, c[REG_DX]), 1.0, 2.0 * h * k * dot(slope, c[REG_DZ])));
#else
  s.n = vec3(0.0, 1.0, 0.0);
#endif
  s.depth = lift - in_TEXCOORD6.x;
  gl_Position = vec4(dot(vec4(s.p.xyz, 1.0), c[3]), dot(vec4(s.p.xyz, 1.0), c[4]), dot(vec4(s.p.xyz, 1.0), c[5]),
                     dot(vec4(s.p.xyz, 1.0), c[6]));
  return s;
}

float WaterFresnel(vec3 n, vec3 toCamera) {
  float a = 1.0 - clamp(dot(n, toCamera), 0.0, 1.0);
  return 0.05 + 0.95 * a * a * a * a;
}

#ifdef REG_F1
// e^(-F1 x max(0, F2.x + F2.y r + F2.z r^2)) per channel; F1 comes times log2 e.
vec3 WaterFog(vec3 p) {
  float r = length(p - c[7].xyz);
  return exp2(-c[REG_F1].rgb * max(0.0, c[REG_F2].x + c[REG_F2].y * r + c[REG_F2].z * r * r));
}
#endif

#ifdef REG_AMB0
vec3 WaterInScatter(vec3 n) {
  return (c[REG_L].rgb * max(0.0, dot(c[REG_LD].xyz, n)) + c[REG_AMB0].rgb + c[REG_AMB1].rgb) * c[REG_RS].rgb;
}
#endif

void vs_main() {
  SWaterSurface s = WaterSurface();
  vec3 view = s.p.xyz - c[7].xyz;
  vec3 toCamera = normalize(-view);
#if defined(W_MUL)
  float fresnel = WaterFresnel(s.n, toCamera);
  C0 = vec4(exp2(-c[REG_E].rgb * max(s.depth, 0.0)), fresnel);
#elif defined(W_ADD)
  float fresnel = WaterFresnel(s.n, toCamera);
  vec3 transmit = exp2(-c[REG_E].rgb * max(s.depth, 0.0));
  vec3 r = reflect(normalize(view), s.n);
  C0 = vec4((1.0 - fresnel) * (1.0 - transmit) * WaterInScatter(s.n), fresnel);
  C1 = vec4(11.3 * fresnel * c[REG_L].rgb * pow(max(0.0, dot(r, c[REG_LD].xyz)), 127.9961), 0.0);
  T0 = vec4(r, 0.0);
  T1 = vec4(view, 0.0);
  T2 = vec4(WaterFog(s.p.xyz), 1.0);
  T3 = vec4(1.0 - transmit * (1.0 - fresnel), 1.0);
#elif defined(W_BR_MUL) || defined(W_BR_ADD)
  T0 = vec4(dot(s.p, c[REG_R0A]), dot(s.p, c[REG_R0B]), 0.0, 1.0);
  T1 = vec4(dot(s.p, c[REG_R1A]), dot(s.p, c[REG_R1B]), 0.0, 1.0);
  T2 = vec4(s.n, s.depth);
  T3 = vec4(view, 0.0);
#ifdef W_BR_ADD
  C0 = vec4(WaterInScatter(vec3(0.0, 1.0, 0.0)), 1.0);
  C1 = vec4(WaterFog(s.p.xyz), 1.0);
  vec4 q = gl_Position;
  T4 = vec4(q.x * c[REG_S].x + 0.5 * q.w, q.y * c[REG_S].y + 0.5 * q.w, q.z, q.w);
  T5 = vec4(in_POSITION0.xy * c[REG_T1].xy + c[REG_T2].xy, 0.0, 1.0);
#endif
#elif defined(W_LAVA) || defined(W_LAVA_DC) || defined(W_LAVA_NS)
  T0 = vec4(in_POSITION0.xy * c[REG_LAVA_UV].xy, 0.0, 1.0);
  T3 = vec4(in_POSITION0.xy * c[REG_SHADOW_RECORD].xy + c[REG_SHADOW_RECORD].zw, 0.0, 1.0);
  vec3 fog = WaterFog(s.p.xyz);
#if defined(W_LAVA)
  T1 = vec4(s.p.xyz * c[REG_SCALE1].xyz + c[REG_OFFSET1].xyz, 1.0);
  T2 = vec4(s.p.xyz * c[REG_SCALE2].xyz + c[REG_OFFSET2].xyz, 1.0);
  T4 = vec4(s.n, 0.0);
  T5 = vec4(view, 0.0);
  T6 = vec4(dot(vec4(s.p.xyz, 1.0), c[REG_SHADOW0]), dot(vec4(s.p.xyz, 1.0), c[REG_SHADOW1]),
            dot(vec4(s.p.xyz, 1.0), c[REG_SHADOW2]), dot(vec4(s.p.xyz, 1.0), c[REG_SHADOW3]));
  C0 = vec4(fog, 1.0);
  C1 = vec4(0.0, 0.0, 0.0, WaterFresnel(s.n, toCamera));
#elif defined(W_LAVA_DC)
  // Lit per vertex in the square-root colour space.
  vec3 lit = c[REG_L].rgb * max(0.0, dot(s.n, c[REG_LD].xyz)) + c[REG_L2].rgb;
  C0 = vec4(lit * fog, 1.0);
  C1 = vec4(c[REG_L2].rgb * (1.0 - fog), 1.0);
  T2 = vec4(reflect(normalize(view), s.n), 0.0);
#else
  T1 = vec4(s.p.xyz * c[REG_SCALE1].xyz + c[REG_OFFSET1].xyz, 1.0);
  C0 = vec4(fog, 1.0);
#endif
#endif
}
#endif
#endif

// The multiply passes scale the glow mask (the picture's alpha) under the
// surface by the luminance of what they let through, so the glow of the
// ground below dims with the water above it; the additive pass then adds the
// surface's own mask.
#ifdef MB_PIXEL
vec4 WaterMultiplied(vec3 rgb) { return vec4(rgb, dot(rgb, vec3(0.375, 0.375, 0.25))); }
#endif

#if defined(MB_PIXEL) && defined(W_PS)
#if defined(W_MUL)
vec4 ps_main() {
  vec3 rgb = (1.0 - C0.a) * C0.rgb;
  return WaterMultiplied(rgb);
}
#elif defined(W_SINGLE)
vec4 ps_main() { return vec4(0.71, 0.0, 0.0, 0.0); }
#elif defined(W_ADD)
uniform samplerCube s0;
uniform samplerCube s1;
vec4 ps_main() {
  vec3 e0 = texture(s0, T0.xyz).rgb;
  vec3 e1 = texture(s1, T1.xyz).rgb;
  vec3 rgb = (e0 * C0.a + C1.rgb + C0.rgb) * T2.rgb + e1 * (1.0 - T2.rgb) * T3.rgb;
#if MB_MODEL >= 20
  return vec4(rgb, dot(rgb, c[0].rgb + c[1].rgb));
#else
  return vec4(rgb, 0.0);
#endif
}
#elif defined(W_BR_MUL) || defined(W_BR_ADD)
#ifdef W_BR_MUL
uniform sampler2D s0;
#define RIPPLE_MAP s0
#else
uniform samplerCube s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
#define RIPPLE_MAP s1
#endif

// The ripple slope from both ripple reads: luminance the column (u)
// derivative, alpha the row (v) derivative.
vec3 WaterRippleNormal() {
  vec4 r1 = texture(RIPPLE_MAP, T0.xy);
  vec4 r2 = texture(RIPPLE_MAP, T1.xy);
  vec4 k = c[REG_RIPPLE];
  float sx = k.x + k.y * r1.a + k.w * r2.a;
  float sz = k.z + k.y * r1.r + k.w * r2.r;
  return normalize(T2.xyz + vec3(sx, 0.0, sz));
}

vec4 ps_main() {
  vec3 n = WaterRippleNormal();
  vec3 v = normalize(T3.xyz);
  float a = clamp(1.0 + dot(v, n), 0.0, 1.0);
  float fresnel = clamp(0.05 + 0.95 * a * a, 0.05, 1.0);
#ifdef W_BR_MUL
  vec3 transmit = exp2(-c[REG_E].rgb * max(T2.w, 0.0));
  vec3 rgb = transmit * (1.0 - fresnel);
  return WaterMultiplied(rgb);
#else
  vec3 bend = vec3(n.x, n.y - 1.0, n.z);
  vec2 offset = vec2(dot(bend, c[REG_CAMX].xyz), dot(bend, c[REG_CAMY].xyz));
  vec4 planar = texture(s2, (T4.xy + offset * T4.w) / T4.w);
  float weight = min(planar.a, c[REG_E7].w);
  vec3 r = reflect(v, n);
  vec3 environment = texture(s0, r).rgb + c[REG_HIGHLIGHT].rgb * pow(max(0.0, dot(r, c[REG_LD].xyz)), 256.0);
  vec3 reflection = mix(environment, planar.rgb, weight);
  vec3 transmit = exp2(-c[REG_E7].rgb * max(T2.w, 0.0));
  vec3 rgb = mix(C0.rgb * (1.0 - transmit), reflection, fresnel);
  vec3 sky = texture(s0, v).rgb;
  rgb = rgb * C1.rgb + sky * sky * (1.0 - C1.rgb) * (1.0 - transmit * (1.0 - fresnel));
  rgb *= texture(s3, T5.xy).a;
  return vec4(rgb, dot(rgb * rgb, c[0].rgb + c[1].rgb));
#endif
}
#elif defined(W_LAVA)
uniform samplerCube s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler3D s3;
vec4 ps_main() {
  vec4 noise = c[REG_NOISE];
  vec4 q = texture(s3, T2.xyz);
  vec4 raw = texture(s3, T1.xyz + noise.x * q.rgb);
  vec3 signedNoise = 2.0 * vec3(raw.r, raw.g, raw.a) - 1.0;
  float first = texture(s2, T0.xy + signedNoise.xy * noise.y).a;
  float m = clamp(2.0 * first - 1.0, 0.0, 1.0);
  float m2 = m * m;
  vec3 n2 = signedNoise * m2;
  vec4 d = texture(s2, T0.xy + n2.xy * noise.z);
  vec3 n = normalize(T4.xyz);
  float temperature = m2 * clamp(noise.w * n2.z + 0.5, 0.0, 1.0);
  vec3 glow = c[REG_COLD].rgb + c[REG_RANGE].rgb * clamp(n2.z, 0.0, 1.0);
  vec3 lit = d.rgb * (c[REG_L1].rgb * max(0.0, dot(n, c[REG_LD].xyz)) + c[REG_L2].rgb) + glow * temperature;
  vec3 env = texture(s0, reflect(normalize(T5.xyz), n)).rgb;
  vec3 rgb = mix(lit, env * env, C1.a) * C0.rgb;
  rgb *= texture(s1, T3.xy).a;
  return vec4(rgb, dot(vec4(rgb, 1.0), c[0] + c[1]));
}
#elif defined(W_LAVA_DC)
uniform sampler2D s0;
uniform sampler2D s1;
uniform samplerCube s2;
vec4 ps_main() {
  vec3 t0 = texture(s0, T0.xy).rgb;
  float blend = texture(s2, T2.xyz).a;
  vec3 rgb = mix(C1.rgb, t0 * C0.rgb, blend) * texture(s1, T3.xy).a;
  return vec4(rgb, 1.0);
}
#elif defined(W_LAVA_NS)
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler3D s2;
// c0 cold', c1 hot' - cold', c2 the noise values (hardness / 32).
vec4 ps_main() {
  vec4 d = texture(s0, T0.xy);
  float z = 2.0 * texture(s2, T1.xyz).a - 1.0;
  float m = clamp(2.0 * d.a - 1.0, 0.0, 1.0);
  float m2 = m * m;
  float temperature = m2 * clamp(16.0 * c[REG_NOISE].w * z * m2 + 0.5, 0.0, 1.0);
  vec3 glow = c[REG_COLD].rgb + c[REG_RANGE].rgb * clamp(z * m2, 0.0, 1.0);
  return vec4(glow * temperature * C0.rgb * texture(s1, T3.xy).a, d.a);
}
#endif
#endif

// The second rushing water.
// Full-path varyings: T0, T1 the two map layers, T2 (normal, depth), T3 the
// view direction, T4 the reflection coordinate, T5, T6 the ripple
// coordinates, C0 (in-scatter, 1 - B), C1 (fog transmittance, 1 - A).
// Vertex input: position, 16-bit normal and texture coordinate, colour (B
// foam, A visibility), PSIZE the water depth.
#if defined(MB_VERTEX) && defined(R2_VS)
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_COLOR0;
in vec4 in_PSIZE0;

void vs_main() {
  vec4 object = vec4(in_POSITION0.xyz, 1.0);
  float t = c[REG_TIME].x;
  vec4 p = vec4(dot(object, c[0]), dot(object, c[1]), dot(object, c[2]), t);
  vec4 slope;
  float h = WaterWaveSum(p, slope);
  float lift = h * h - c[REG_TIME].y;
  vec4 displaced = vec4(p.x, p.y + lift, p.z, t);
  vec3 mesh = in_NORMAL0.xyz * (1.0 / 32767.0) * c[8].x;
  mesh = vec3(dot(mesh, c[0].xyz), dot(mesh, c[1].xyz), dot(mesh, c[2].xyz));
  vec3 n = normalize(vec3(mesh.x + 2.0 * h * dot(slope, c[REG_DX]), mesh.y, mesh.z + 2.0 * h * dot(slope, c[REG_DZ])));
  float depth = in_PSIZE0.x + lift;
  vec4 world = vec4(displaced.xyz, 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 view = displaced.xyz - c[7].xyz;
  vec3 v = normalize(view);
#if defined(REG_F1)
  float r = length(view);
  vec3 fog = exp2(-c[REG_F1].rgb * max(0.0, c[REG_F2].x + c[REG_F2].y * r + c[REG_F2].z * r * r));
#endif
#if defined(REG_RS)
  vec3 inScatter = (c[REG_L].rgb * max(0.0, dot(c[REG_LD].xyz, mesh)) + c[REG_SQRT_AMB].rgb) * c[REG_RS].rgb;
#endif
#if defined(R2_MUL) || defined(R2_ADD)
  vec2 uv = in_TEXCOORD0.xy * (1.0 / 32767.0);
  T0 = vec4(uv + c[REG_SCROLL].xy, 0.0, 1.0);
  T1 = vec4(uv + c[REG_SCROLL].zw, 0.0, 1.0);
  T2 = vec4(n, depth);
  T3 = vec4(v, 0.0);
  T5 = vec4(dot(displaced, c[REG_R0A]), dot(displaced, c[REG_R0B]), 0.0, 1.0);
  T6 = vec4(dot(displaced, c[REG_R1A]), dot(displaced, c[REG_R1B]), 0.0, 1.0);
#ifdef R2_ADD
  C0 = vec4(inScatter, 1.0 - in_COLOR0.b);
  C1 = vec4(fog, 1.0 - in_COLOR0.a);
  vec4 q = gl_Position;
  T4 = vec4(q.x * c[REG_S].x + 0.5 * q.w, q.y * c[REG_S].y + 0.5 * q.w, q.z, q.w);
#else
  C0 = vec4(0.0, 0.0, 0.0, 1.0 - in_COLOR0.b);
  C1 = vec4(0.0, 0.0, 0.0, 1.0 - in_COLOR0.a);
#endif
#else
  vec3 transmit = exp2(-c[REG_E].rgb * max(depth, 0.0));
  float a = 1.0 - dot(-v, n);
  float fresnel = 0.05 + 0.95 * a * a * a * a;
#ifdef R2_SIMPLE_MUL
  C0 = vec4(transmit, fresnel);
#else
  vec3 reflected = reflect(v, n);
  C0 = vec4((1.0 - fresnel) * (1.0 - transmit) * inScatter, fresnel);
  C1 = vec4(11.3 * fresnel * c[REG_L].rgb * pow(max(0.0, dot(reflected, c[REG_LD].xyz)), 127.9961), 0.0);
  T0 = vec4(reflected, 0.0);
  T1 = vec4(view, 0.0);
  T2 = vec4(fog, 1.0);
  T3 = vec4(1.0 - transmit * (1.0 - fresnel), 1.0);
#endif
#endif
}
#endif

#if defined(MB_PIXEL) && defined(R2_PS)
#if defined(R2_SIMPLE_MUL)
vec4 ps_main() {
  vec3 rgb = (1.0 - C0.a) * C0.rgb;
  return WaterMultiplied(rgb);
}
#elif defined(R2_SIMPLE_ADD)
uniform samplerCube s0;
uniform samplerCube s1;
vec4 ps_main() {
  vec3 rgb = (texture(s0, T0.xyz).rgb * C0.a + C1.rgb + C0.rgb) * T2.rgb + texture(s1, T1.xyz).rgb * (1.0 - T2.rgb) *
             T3.rgb;
#if MB_MODEL >= 20
  return vec4(rgb, dot(rgb, c[0].rgb + c[1].rgb));
#else
  return vec4(rgb, 0.0);
#endif
}
#else
uniform sampler2D s0;  // rushwater map
#ifdef R2_MUL
uniform sampler2D s1;  // ripples
#define RIPPLE_MAP s1
#else
uniform samplerCube s1;  // environment
uniform samplerCube s2;  // fog colour
uniform sampler2D s3;    // ripples
uniform sampler2D s4;    // planar reflection
#define RIPPLE_MAP s3
#endif

vec4 ps_main() {
  vec4 r1 = texture(RIPPLE_MAP, T5.xy);
  vec4 r2 = texture(RIPPLE_MAP, T6.xy);
  vec4 k = c[REG_RIPPLE];
  vec3 n = normalize(T2.xyz + vec3(k.x + k.y * r1.a + k.w * r2.a, 0.0, k.z + k.y * r1.r + k.w * r2.r));
  // Unit at the corners only: across a large triangle the mean is shorter.
  vec3 v = normalize(T3.xyz);
  float a = clamp(1.0 + dot(v, n), 0.0, 1.0);
  float fresnel = clamp(0.05 + 0.95 * a * a, 0.0, 1.0);
  vec4 m = (texture(s0, T0.xy) + texture(s0, T1.xy)) * 0.5;
  float foam = clamp(m.a + 1.0 - 2.0 * C0.a, 0.0, 1.0);
  float visible = clamp(m.a + 1.0 - 2.0 * C1.a, 0.0, 1.0);
#ifdef R2_MUL
  vec3 transmit = exp2(-c[REG_E].rgb * max(T2.w, 0.0));
  vec3 rgb = transmit * (1.0 - visible * (1.0 - (1.0 - fresnel) * (1.0 - foam)));
  return WaterMultiplied(rgb);
#else
  vec3 bend = vec3(n.x, n.y - 1.0, n.z);
  vec2 offset = vec2(dot(bend, c[REG_CAMX].xyz), dot(bend, c[REG_CAMY].xyz));
  vec4 planar = texture(s4, (T4.xy + offset * T4.w) / T4.w);
  float weight = min(planar.a, c[REG_E7].w);
  vec3 r = reflect(v, n);
  vec3 environment = texture(s1, r).rgb + c[REG_HIGHLIGHT].rgb * pow(max(0.0, dot(r, c[REG_LD].xyz)), 256.0);
  vec3 reflection = mix(environment, planar.rgb, weight);
  vec3 transmit = exp2(-c[REG_E7].rgb * max(T2.w, 0.0));
  vec3 rgb = mix(C0.rgb * (1.0 - transmit), reflection, fresnel);
  vec3 foamLight = c[REG_L1].rgb * clamp(dot(n, c[REG_LD].xyz), 0.0, 1.0) + c[REG_SQRT_AMB].rgb;
  rgb = mix(rgb, m.rgb * foamLight, foam);
  rgb = rgb * C1.rgb +
        texture(s2, v).rgb * (1.0 - C1.rgb) * (1.0 - transmit * (1.0 - fresnel) * (1.0 - foam));
  rgb *= visible;
  return vec4(rgb, dot(rgb * rgb, c[0].rgb + c[1].rgb));
#endif
}
#endif
#endif
