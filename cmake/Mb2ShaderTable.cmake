# Embeds the GLSL sources of src/**/shaders/*.glsl as a table of
# {family, source}, the family being the file's name without extension. The
# table is rewritten whenever a source changes (they are configure inputs).
function(mb2_shader_table out_header)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/shaders/*.glsl)
  list(SORT sources)
  set(body "")
  foreach(src IN LISTS sources)
    get_filename_component(family ${src} NAME_WE)
    file(READ ${src} text)
    string(APPEND body "    {\"${family}\", R\"mb2glsl(${text})mb2glsl\"},\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  endforeach()
  if(body STREQUAL "")
    set(body "    {\"\", \"\"},\n")
  endif()
  set(content "#pragma once\n// Generated from src/**/shaders/*.glsl by cmake/Mb2ShaderTable.cmake.\n\nstruct SGlShaderTableEntry {\n  const char* family;\n  const char* source;\n};\n\ninline constexpr SGlShaderTableEntry kGlShaderTable[] = {\n${body}};\n")
  file(CONFIGURE OUTPUT ${out_header} CONTENT "${content}" @ONLY)
endfunction()
