// One directional light with ambient and specular terms over a texture.
// c0-c3: world-view-projection rows; c4-c6: world rows; c8: light direction
// (towards the light); c9: light colour; c10: ambient; c11: eye position.
// Pixel c0: material colour. Feature keys: SPECULAR, FOG.
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec2 in_TEXCOORD0;
void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  gl_Position = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));
  vec3 world = vec3(dot(p, c[4]), dot(p, c[5]), dot(p, c[6]));
  vec3 n = normalize(vec3(dot(in_NORMAL0, c[4].xyz), dot(in_NORMAL0, c[5].xyz), dot(in_NORMAL0, c[6].xyz)));
  float diffuse = max(dot(n, c[8].xyz), 0.0);
  C0 = vec4(c[10].rgb + c[9].rgb * diffuse, 1.0);
#ifdef SPECULAR
  vec3 h = normalize(c[8].xyz + normalize(c[11].xyz - world));
  C1 = c[9] * pow(max(dot(n, h), 0.0), 16.0);
#endif
#ifdef FOG
  Fog = clamp(1.0 - gl_Position.w / 1000.0, 0.0, 1.0);
#endif
  T0 = vec4(in_TEXCOORD0, 0.0, 1.0);
}
#endif
#ifdef MB_PIXEL
uniform sampler2D s0;
vec4 ps_main() {
  vec4 colour = texture(s0, T0.xy) * C0 * c[0];
#ifdef SPECULAR
  colour.rgb += C1.rgb;
#endif
#ifdef FOG
  colour.rgb *= Fog;
#endif
  return colour;
}
#endif
