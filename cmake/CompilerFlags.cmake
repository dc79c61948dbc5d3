# Warning and floating-point flags shared by every target.
#
# The module's arithmetic is specified operation by operation, so results must
# not depend on the compiler's choice to fuse a multiply and an add, and no
# target is ever built with fast-math: -ffp-contract=off (and /fp:precise on
# MSVC) keep the Linux and Windows builds bit-identical.
if(MSVC)
  add_compile_options(/W4 /fp:precise /permissive- /utf-8)
  if(ORBULET_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
  if(ORBULET_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

if(ORBULET_SANITIZE STREQUAL "address")
  # float-cast-overflow is not part of GCC's undefined group; a sanitizer
  # report must fail the test that caused it, so nothing recovers.
  set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(ORBULET_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(ORBULET_SANITIZE STREQUAL "fuzzer")
  # Coverage for libFuzzer (Clang only) everywhere, with the address and
  # undefined-behaviour checks; fuzz targets add -fsanitize=fuzzer to link
  # libFuzzer's main.
  set(_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(NOT ORBULET_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORBULET_SANITIZE must be '', 'address', 'thread' or 'fuzzer'")
endif()
