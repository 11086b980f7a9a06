# Layer checks at configure time (and in script mode for the tests that show
# they fail): the display device below every layer that draws compiles no
# shader text of those layers; the interface reaches the visual world only
# through its door (no file of src/gui includes a file of src/vis); and no
# floor of the visual world includes a file of a floor above it.
#
# Script mode: cmake -DMB2_CHECK=device-shaders -DMB2_FILES="a;b" -P Mb2LayerCheck.cmake
# fails when one of the files is GLSL or includes a layer's shader families;
# -DMB2_CHECK=gui-vis fails when one of the files includes a file of src/vis.
# cmake -DMB2_CHECK=vis-floors -DMB2_VIS_ROOT=dir [-DMB2_FILES="a;b"] -P Mb2LayerCheck.cmake
# fails when a file below `dir` (every source there without MB2_FILES)
# includes a vis file of a higher floor, or when a room below the top floor
# calls one of the process-wide accessors (the manager's or the clock's
# singleton, the global display switches).

# The floors of the visual world, lowest first. A file includes files of its
# own folder and of the folders before it, never of one after it: so the
# folders form no include cycle, and the rooms never reach the visual main.
# base: the manager's registry, the clock, caches, settings and the world
# context the rooms read; main: the visual main, world building, effect
# starters and the twins' creators. A new folder takes its place here.
set(MB2_VIS_FLOORS base scene view camera node overlay render sound anim figure effect object building main)
# The rooms take the manager's services, the clock, the display switches and
# the running world from the scene they are built on (or from the node that
# owns them): only the top floor and the accessor's own files may call the
# process-wide accessors. One row a call: name|owner files (comma
# separated)|what a room does instead.
set(MB2_VIS_SINGLETON_FLOOR main)
set(MB2_VIS_SINGLETON_CALLS
    "CVisManager::Instance|base/VisManager.cpp|take the services from the room's scene"
    "CVisTime::Instance|base/VisTime.cpp,base/VisManager.cpp|take the clock from the room's scene (VisTimeOf)"
    "VisGetSettings|base/VisSettings.h,base/VisManager.cpp|take the switches from the room's scene (VisSettingsOf)"
    "VisEditSettings|base/VisSettings.h,base/VisManager.cpp|take the switches from the room's scene (VisEditSettingsOf)")

# Sets `out` to the first include line of a C or C++ `file` whose quoted or
# angled path starts with `pattern` (a regular expression), or "". A source
# that cannot be read is an offence too.
function(_mb2_first_include file pattern out)
  set(${out} "" PARENT_SCOPE)
  if(NOT file MATCHES "\\.(h|c|cpp)$")
    return()
  endif()
  if(NOT EXISTS "${file}")
    set(${out} "(the file cannot be read)" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${pattern}")
  if(lines)
    list(GET lines 0 line)
    string(STRIP "${line}" line)
    set(${out} "${line}" PARENT_SCOPE)
  endif()
endfunction()

# Sets `out` to the first offence among `files`, or "".
function(_mb2_device_shader_offence files out)
  foreach(file IN LISTS files)
    if(file MATCHES "\\.glsl$")
      set(${out} "${file} is shader text" PARENT_SCOPE)
      return()
    endif()
    _mb2_first_include("${file}" "[^\">]*(shaders/|\\.glsl)" line)
    if(line)
      set(${out} "${file} includes shader text of a higher layer (${line})" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Sets `out` to the first include of a higher vis floor among `files` (each
# below `root`, in a floor's folder), or "".
function(_mb2_vis_floor_offence root files out)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel "${root}" "${file}")
    if(NOT rel MATCHES "^([^/]+)/")
      set(${out} "vis/${rel} lies in no floor's folder" PARENT_SCOPE)
      return()
    endif()
    set(folder "${CMAKE_MATCH_1}")
    list(FIND MB2_VIS_FLOORS "${folder}" own)
    if(own EQUAL -1)
      set(${out} "vis/${rel}: the folder ${folder} is no floor of cmake/Mb2LayerCheck.cmake" PARENT_SCOPE)
      return()
    endif()
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"vis/[^/\"]+/")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\"vis/([^/\"]+)/[^\"]*\"" included "${line}")
      set(target "${CMAKE_MATCH_1}")
      list(FIND MB2_VIS_FLOORS "${target}" floor)
      if(floor GREATER own)
        set(${out} "vis/${rel} (floor ${folder}) includes ${included} of the higher floor ${target}" PARENT_SCOPE)
        return()
      endif()
      if(floor EQUAL -1)
        set(${out} "vis/${rel} includes ${included}, which lies in no floor" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    if(NOT folder STREQUAL MB2_VIS_SINGLETON_FLOOR)
      foreach(row IN LISTS MB2_VIS_SINGLETON_CALLS)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 call)
        list(GET row 1 owners)
        list(GET row 2 advice)
        string(REPLACE "," ";" owners "${owners}")
        # list(FIND), not IN_LIST: script mode sets no policies.
        list(FIND owners "${rel}" owner)
        if(NOT owner EQUAL -1)
          continue()
        endif()
        # The name whole: VisEditSettingsOf( is no call of VisEditSettings(.
        file(STRINGS "${file}" calls REGEX "(^|[^A-Za-z0-9_])${call}[ \t]*\\(")
        if(calls)
          set(${out} "vis/${rel} (floor ${folder}) calls ${call}(); ${advice}" PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Sets `out` to the first of `files` that includes a file of src/vis, or "".
function(_mb2_gui_vis_offence files out)
  foreach(file IN LISTS files)
    _mb2_first_include("${file}" "vis/" line)
    if(line)
      set(${out} "${file} reaches into the visual world past its door (${line})" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(_mb2_vis_floor_files root out)
  file(GLOB_RECURSE files ${root}/*.h ${root}/*.cpp)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(mb2_check_vis_floors)
  set(root ${PROJECT_SOURCE_DIR}/src/vis)
  _mb2_vis_floor_files(${root} files)
  _mb2_vis_floor_offence(${root} "${files}" offence)
  if(offence)
    message(FATAL_ERROR "visual floors: ${offence}")
  endif()
endfunction()

function(mb2_check_gui_vis_free)
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/src/gui/*.h ${PROJECT_SOURCE_DIR}/src/gui/*.cpp)
  _mb2_gui_vis_offence("${files}" offence)
  if(offence)
    message(FATAL_ERROR "mb2_gui: ${offence}; add what it needs to IGUIVisualWorld")
  endif()
endfunction()

# Sets `out` to the targets `target` links, directly or through others.
function(_mb2_link_closure target out)
  set(closure "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT TARGET "${item}" OR "${item}" IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${item})
    get_target_property(type ${item} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} "${closure}" PARENT_SCOPE)
endfunction()

# The display core stands below the terrain display (the shared geometry
# lives in src/geo, below both): no file of src/dsp includes one of src/trn.
function(mb2_check_dsp_trn_free)
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/src/dsp/*.h ${PROJECT_SOURCE_DIR}/src/dsp/*.cpp)
  foreach(file IN LISTS files)
    _mb2_first_include("${file}" "trn/" line)
    if(line)
      message(FATAL_ERROR "mb2_dsp: ${file} includes a file of the terrain display above it (${line})")
    endif()
  endforeach()
endfunction()

# The tools build from the content library (tools/content), never from the
# test kit's sources: no target below tools/ compiles a file under tests/
# (a Release build has no tests).
function(mb2_check_tools_compile_no_test_kit)
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(dir IN LISTS dirs)
    string(FIND "${dir}" "${PROJECT_SOURCE_DIR}/tools/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
        string(FIND "${path}" "${PROJECT_SOURCE_DIR}/tests/" at)
        if(at EQUAL 0)
          message(FATAL_ERROR "${target} compiles ${path} of the test kit; what a tool needs lives in tools/content")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The device libraries: their sources, their include folders (the generated
# shader families live in the build tree's generated folder) and their links
# (a library that owns shader families) must not reach a layer's shaders.
function(mb2_check_device_shader_free)
  file(GLOB_RECURSE glsl ${PROJECT_SOURCE_DIR}/src/platform/*.glsl)
  get_property(owners GLOBAL PROPERTY MB2_SHADER_FAMILY_TARGETS)
  foreach(target mb2_platform_display mb2_platform_display_gl)
    get_target_property(sources ${target} SOURCES)
    _mb2_device_shader_offence("${glsl};${sources}" offence)
    if(offence)
      message(FATAL_ERROR "${target}: ${offence}")
    endif()
    get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
    if("${PROJECT_BINARY_DIR}/generated" IN_LIST dirs)
      message(FATAL_ERROR "${target} must not see the layers' generated shader families")
    endif()
    _mb2_link_closure(${target} closure)
    foreach(link IN LISTS closure)
      if(link IN_LIST owners)
        message(FATAL_ERROR "${target} must not link ${link}, which owns shader families")
      endif()
    endforeach()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND MB2_CHECK STREQUAL "gui-vis")
  _mb2_gui_vis_offence("${MB2_FILES}" offence)
  if(offence)
    message(NOTICE "${offence}")
    message(FATAL_ERROR "gui include check failed")
  endif()
endif()

if(CMAKE_SCRIPT_MODE_FILE AND MB2_CHECK STREQUAL "device-shaders")
  _mb2_device_shader_offence("${MB2_FILES}" offence)
  if(offence)
    # Plain messages are not wrapped: the offence stays on one line whatever
    # the length of the checkout's path.
    message(NOTICE "${offence}")
    message(FATAL_ERROR "device shader check failed")
  endif()
endif()

if(CMAKE_SCRIPT_MODE_FILE AND MB2_CHECK STREQUAL "vis-floors")
  set(files "${MB2_FILES}")
  if(NOT files)
    _mb2_vis_floor_files(${MB2_VIS_ROOT} files)
  endif()
  _mb2_vis_floor_offence(${MB2_VIS_ROOT} "${files}" offence)
  if(offence)
    message(NOTICE "${offence}")
    message(FATAL_ERROR "visual floor check failed")
  endif()
endif()
