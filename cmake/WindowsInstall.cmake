# `cmake --install` of the Windows build: the module in a folder of its own,
# ready to be copied into a host's plug-in folder (README, "The Windows
# module"). Only the module is installed; the test host stays in the build.
if(WIN32)
  install(TARGETS vq_orbulet LIBRARY DESTINATION "Plug-ins/VQ Orbulet")
endif()
