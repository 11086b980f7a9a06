<?xml version="1.0"?>
<PostEffect>
  <Texture Name="g_texture" Stage="0"/>
  <Texture Name="g_depthtex" Stage="1"/>
  <Float Name="gTime" Register="2" Value="0"/>
  <Technique Name="RenderNoLight1">
    <Pass Name="P0">
      <Blend Mode="770"/>
      <Depth Compare="0x401" Write="0"/>
      <Cull Mode="0x701"/>
      <AlphaTest Compare="0x401" Reference="0"/>
      <ColorWrite Mask="0x90F"/>
      <SrgbWrite Value="0x801"/>
      <Sampler Stage="0" Filter="0x602 0x602 0x601" Address="0x502 0x502 0x502"/>
      <Sampler Stage="1" Filter="0x602 0x602 0x601" Address="0x502 0x502 0x502"/>
      <VertexProgram><![CDATA[in vec4 in_POSITIONT0;
in vec4 in_COLOR0;
in vec4 in_TEXCOORD0;
void vs_main() {
  gl_Position = vec4(in_POSITIONT0.x * 2.0 * mbScreen.x - 1.0, 1.0 - in_POSITIONT0.y * 2.0 * mbScreen.y, 0.0, 1.0);
  C0 = in_COLOR0;
  T0 = in_TEXCOORD0;
}
]]></VertexProgram>
      <PixelProgram><![CDATA[uniform sampler2D s0;
vec4 ps_main() { return texture(s0, T0.xy); }
]]></PixelProgram>
    </Pass>
  </Technique>
</PostEffect>
