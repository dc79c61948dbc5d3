# Checks the include layering of the module, the host side's libraries and
# the programs; run as
#   cmake -DROOT=<source tree> -P CheckModuleIncludes.cmake
# Every quoted include names a path from the repository root. The check
# fails, listing every offending line, when
# - a module source includes a folder above its own: the order from the
#   bottom is common, light, surface, sim, effect (a folder may include its
#   own and every folder below it);
# - a module source includes module/testing/, which holds test helpers only;
# - anything under module/, its tests and test helpers included, includes
#   the host side (host/): the module's tests that run on the host core
#   live in tests/module_on_host/;
# - a file outside module/ includes a header of module/ other than
#   module/effect/main_entry.h, the entry point's declaration;
# - a host-side library includes one it may not depend on (the table below),
#   or a program;
# - a program includes a file of another program's folder;
# - a file outside host/core/ includes a header of an internal/ folder of
#   the host core, which only the host core's own sources may use.
# The module's own tests (*_test.cpp and module/testing/, and
# tests/module_on_host/) and the benchmarks (bench/) may include any module
# header; a host library's tests may include
# any host library.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT not set")
endif()

set(layers common light surface sim effect)
# What each host-side library may include besides itself and sdk/.
set(host_may_core "")
set(host_may_files "")
set(host_may_flat_scene "core")
set(host_may_tbb_runner "core")
set(host_may_image_io "core;files")
set(host_may_scene "core;files;image_io;flat_scene")
set(host_may_render "core;files;image_io;scene;flat_scene")
set(host_may_testing "core;files;image_io;scene;flat_scene;render;tbb_runner")
set(problems "")

function(include_lines file out)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The quoted path of an include line.
function(included_path line out)
  string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" path "${line}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.cpp ${ROOT}/*.cc)
foreach(file IN LISTS sources)
  if(file MATCHES "^(build[^/]*|out|cmake|\\.[^/]*)/" OR file MATCHES "/node_modules/")
    continue()
  endif()
  set(is_test FALSE)
  if(file MATCHES "_test\\.cpp$" OR file MATCHES "/testing/")
    set(is_test TRUE)
  endif()
  include_lines(${file} lines)
  foreach(line IN LISTS lines)
    included_path("${line}" path)
    if(file MATCHES "^module/([^/]+)/")
      set(layer ${CMAKE_MATCH_1})
      if(path MATCHES "^host/")
        list(APPEND problems "${file}: the module includes the host side: ${line}")
        continue()
      endif()
      if(is_test OR NOT path MATCHES "^module/([^/]+)/")
        continue()
      endif()
      set(folder ${CMAKE_MATCH_1})
      list(FIND layers ${layer} own_rank)
      list(FIND layers ${folder} rank)
      if(folder STREQUAL "testing")
        list(APPEND problems "${file}: test helper in module code: ${line}")
      elseif(rank GREATER own_rank)
        list(APPEND problems "${file}: ${layer} includes ${folder}, a layer above it: ${line}")
      endif()
      continue()
    endif()
    if(path MATCHES "^module/" AND NOT path STREQUAL "module/effect/main_entry.h"
       AND NOT file MATCHES "^(bench|tests/module_on_host)/")
      list(APPEND problems "${file}: module internals outside the module: ${line}")
    endif()
    if(path MATCHES "^host/core/.*/internal/" AND NOT file MATCHES "^host/core/")
      list(APPEND problems "${file}: core internals outside host/core: ${line}")
    endif()
    if(file MATCHES "^host/([^/]+)/")
      set(library ${CMAKE_MATCH_1})
      if(path MATCHES "^programs/")
        list(APPEND problems "${file}: the host side includes a program: ${line}")
      elseif(NOT is_test AND path MATCHES "^host/([^/]+)/")
        set(target ${CMAKE_MATCH_1})
        if(NOT target STREQUAL library AND NOT target IN_LIST host_may_${library})
          list(APPEND problems "${file}: host library ${library} may not include ${target}: ${line}")
        endif()
      endif()
    elseif(file MATCHES "^programs/([^/]+)/")
      set(program ${CMAKE_MATCH_1})
      if(path MATCHES "^programs/([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL program)
        list(APPEND problems "${file}: program ${program} includes another program's file: ${line}")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "Include layering broken:\n${report}")
endif()
message(STATUS "Include layering holds")
