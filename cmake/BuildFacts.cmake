# Facts of the build that more than one place needs: the module's file name
# and the install folders. The install rules (cmake/Install.cmake), the
# package CPack makes from them, the command's search for its module and
# image library and the frei0r filter's module locator all read these, so a
# folder given on the command line (-DORBULET_MODULE_INSTALL_DIR=lib/vq)
# changes where things are installed and where they are looked for alike.
include(GNUInstallDirs)

# The module's file name without its suffix (.so; .aex on Windows).
set(ORBULET_MODULE_NAME VQOrbulet)

# Folders below the install prefix.
set(ORBULET_MODULE_INSTALL_DIR "lib/orbulet" CACHE STRING
    "Install folder of the effect module, below the prefix")
set(ORBULET_LIBRARY_INSTALL_DIR "lib/orbulet" CACHE STRING
    "Install folder of the command's own shared objects (the image library), below the prefix")
set(ORBULET_FREI0R_INSTALL_DIR "lib/frei0r-1" CACHE STRING
    "Install folder of the frei0r filter, below the prefix (where frei0r hosts look)")

# The same folders as programs find them at run time: relative to the
# folder of the installed program or filter, so that an install works under
# any prefix.
file(RELATIVE_PATH ORBULET_MODULE_DIR_FROM_BIN
     "/${CMAKE_INSTALL_BINDIR}" "/${ORBULET_MODULE_INSTALL_DIR}")
file(RELATIVE_PATH ORBULET_LIBRARY_DIR_FROM_BIN
     "/${CMAKE_INSTALL_BINDIR}" "/${ORBULET_LIBRARY_INSTALL_DIR}")
file(RELATIVE_PATH ORBULET_MODULE_DIR_FROM_FILTER
     "/${ORBULET_FREI0R_INSTALL_DIR}" "/${ORBULET_MODULE_INSTALL_DIR}")
