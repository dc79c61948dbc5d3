# Checks the module's include layering; run as
#   cmake -DROOT=<source tree> -P CheckModuleIncludes.cmake
# and fails, listing every offending line, when
# - a module source includes a folder above its own: the order from the
#   bottom is common, light, surface, sim, host (a folder may include its own
#   and every folder below it);
# - a module source includes testing/, which holds test helpers only;
# - a file outside module/ includes a header of module/ other than
#   host/main_entry.h, the entry point's declaration.
# The module's own tests (*_test.cpp and module/testing/) and the benchmarks
# (bench/) may include any module header.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT not set")
endif()

set(layers common light surface sim host)
set(module_folders ${layers} testing)
set(problems "")

# The module folder a quoted include names, or "" for any other include.
function(included_folder line out)
  set(folder "")
  if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
    if(CMAKE_MATCH_1 IN_LIST module_folders)
      set(folder ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(include_lines file out)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Module sources by layer.
foreach(layer IN LISTS layers)
  list(FIND layers ${layer} own_rank)
  file(GLOB_RECURSE sources RELATIVE ${ROOT}
       ${ROOT}/module/${layer}/*.h ${ROOT}/module/${layer}/*.cpp)
  foreach(file IN LISTS sources)
    if(file MATCHES "_test\\.cpp$")
      continue()
    endif()
    include_lines(${file} lines)
    foreach(line IN LISTS lines)
      included_folder("${line}" folder)
      if("${folder}" STREQUAL "")
        continue()
      endif()
      list(FIND layers ${folder} rank)
      if("${folder}" STREQUAL "testing")
        list(APPEND problems "${file}: test helper in module code: ${line}")
      elseif(rank GREATER own_rank)
        list(APPEND problems "${file}: ${layer} includes ${folder}, a layer above it: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Everything outside the module, its benchmarks, the build trees and the
# CMake folder (which holds this check's own fixtures).
file(GLOB top_level RELATIVE ${ROOT} ${ROOT}/*)
foreach(entry IN LISTS top_level)
  if(NOT IS_DIRECTORY ${ROOT}/${entry} OR entry MATCHES "^(module|bench|cmake|build.*|out|\\..*)$")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${ROOT}
       ${ROOT}/${entry}/*.h ${ROOT}/${entry}/*.hpp ${ROOT}/${entry}/*.cpp ${ROOT}/${entry}/*.cc)
  foreach(file IN LISTS sources)
    include_lines(${file} lines)
    foreach(line IN LISTS lines)
      included_folder("${line}" folder)
      if("${folder}" STREQUAL "" OR line MATCHES "\"host/main_entry\\.h\"")
        continue()
      endif()
      # A folder of the same name elsewhere (a program's own testing/, say)
      # is not the module's: only a header that module/ holds counts, and
      # not when the including file's own folders hold one of that path.
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
      if(NOT EXISTS ${ROOT}/module/${header})
        continue()
      endif()
      get_filename_component(dir ${file} DIRECTORY)
      set(local FALSE)
      while(NOT local AND NOT "${dir}" STREQUAL "")
        if(EXISTS ${ROOT}/${dir}/${header})
          set(local TRUE)
        endif()
        get_filename_component(dir "${dir}" DIRECTORY)
      endwhile()
      if(NOT local)
        list(APPEND problems "${file}: module internals outside the module: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "Include layering broken:\n${report}")
endif()
message(STATUS "Module include layering holds")
