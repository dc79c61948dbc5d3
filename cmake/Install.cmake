# Where `cmake --install` puts things, in the usual places under the prefix:
#   bin/orbulet                     the command
#   lib/orbulet/VQOrbulet.so        the module, where the command looks for it
#                                   (../lib/orbulet beside its own bin/)
#   lib/orbulet/orbulet_image_library.so
#                                   the image library's formats, loaded from
#                                   there when a file needs them
#   lib/orbulet/orbulet_panel.so    the panel, loaded by `orbulet preview`
#   lib/frei0r-1/orbulet.so         the frei0r filter (programs/frei0r/)
# The folders are those of cmake/BuildFacts.cmake, which the programs' search
# paths follow: -DORBULET_MODULE_INSTALL_DIR=lib/vq moves the module and
# where the command and the filter look for it.
#   share/orbulet/examples/         example scenes and their picture
#   share/orbulet/slurm_array_job.sh
#                                   a job template for Slurm arrays
#   share/doc/orbulet/              README and LICENSE
# and the .deb that CPack builds from the same rules (`cpack -G DEB` in the
# build folder).
include(GNUInstallDirs)

install(TARGETS orbulet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The command finds these by their path relative to its bin/, so they do
# not follow a multiarch libdir.
install(TARGETS vq_orbulet LIBRARY DESTINATION ${ORBULET_MODULE_INSTALL_DIR})
install(TARGETS orbulet_image_library orbulet_panel LIBRARY DESTINATION ${ORBULET_LIBRARY_INSTALL_DIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orbulet/examples)
install(PROGRAMS share/orbulet/slurm_array_job.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/orbulet)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orbulet)

set(CPACK_PACKAGE_NAME orbulet)
set(CPACK_PACKAGE_VENDOR "VQ Orbulet")
set(CPACK_PACKAGE_CONTACT "VQ Orbulet developers <orbulet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Blobby metal particle video effect: the effect module and the orbulet renderer")
set(CPACK_PACKAGE_DESCRIPTION
    "The VQ Orbulet effect module and the orbulet command, which loads it the way a compositing\n"
    "host does and renders scene files, a built-in demo and contact sheets.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# Library dependencies come from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Contact-sheet labels and the demo's MP4 use these when present.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, ffmpeg")
include(CPack)

# The package as built here, unpacked and run (not under sanitizers, whose
# builds are not what a package holds).
if(ORBULET_SANITIZE STREQUAL "")
  add_test(NAME Package.DebHoldsAWorkingInstall
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR})
  set_tests_properties(Package.DebHoldsAWorkingInstall PROPERTIES LABELS external)
endif()
