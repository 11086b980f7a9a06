// The dynamic terrain decals: the shared grid lifted onto the terrain from
// the heights passed as constants, the decal texture projected by two planes
// (TDD_* the pixel class). Vertex registers: c3-c6 world to clip; REG_CELL
// (cell size x, cell size z), REG_ORIGIN (block column, block row),
// REG_U_PLANE, REG_V_PLANE, and the 64 registers of heights from REG_HEIGHTS
// (four per register, in vertex-index order). Pixel registers: REG_COLOR
// (decal colour, alpha), REG_TINT and REG_ADD left by the blend set-up; the
// decal texture at s0.
#ifdef MB_VERTEX
in vec4 in_POSITION0;

void vs_main() {
  // (column, row) in the block, then the height's register and component.
  vec4 v = in_POSITION0;
  vec4 heights = c[REG_HEIGHTS + int(v.z + 0.5)];
  int component = int(v.w + 0.5);
  float height = component == 0 ? heights.x : component == 1 ? heights.y : component == 2 ? heights.z : heights.w;
  vec4 world = vec4((v.x + c[REG_ORIGIN].x) * c[REG_CELL].x, height, (v.y + c[REG_ORIGIN].y) * c[REG_CELL].y, 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  T0 = vec4(dot(world, c[REG_U_PLANE]), dot(world, c[REG_V_PLANE]), 0.0, 1.0);
}
#endif

#ifdef MB_PIXEL
uniform sampler2D s0;
vec4 ps_main() {
  vec4 tex = texture(s0, T0.xy);
  vec4 colour = c[REG_COLOR];
  vec4 tint = c[REG_TINT];
  vec4 add = c[REG_ADD];
#if defined(TDD_PLAIN)
  return tex * colour * tint + add;
#elif defined(TDD_PREMULTIPLY)
  vec4 r = tex * colour * tint + add;
  return vec4(r.rgb * r.a, r.a);
#elif defined(TDD_PREMULTIPLY_FIRST)
  vec4 p = tex * colour;
  p.rgb *= p.a;
  return p * tint + add;
#elif defined(TDD_PREMULTIPLY_ALL)
  vec4 p = tex * colour;
  return (p * tint + add) * p.a;
#elif defined(TDD_INVERSE_PREMULTIPLY)
  vec4 p = tex * colour;
  return (p * tint + add) * p.a + (1.0 - p.a);
#elif defined(TDD_SINGLE_ALPHA)
  return tex.a * colour * tint + add;
#elif defined(TDD_SINGLE_BLUE)
  return tex.b * colour * tint + add;
#endif
}
#endif
