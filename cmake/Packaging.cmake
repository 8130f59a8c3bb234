# The Debian package: `cpack -G DEB` in the build directory writes rlz630_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rlz630)
set(CPACK_PACKAGE_VENDOR "RLZ630 developers")
set(CPACK_PACKAGE_CONTACT "RLZ630 developers <rlz630@rlz630.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tax-rate master maintenance window")
# Lines of at most 80 characters, as Debian's package tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "RLZ630 keeps the tax-rate master of an accounting system: the tax categories\n"
  "under which sales, purchases, returns and bad debts are classified, each with\n"
  "a four-digit code, a name, a one-character symbol and a rate. One Japanese\n"
  "window looks categories up, browses them in code order, adds, changes and\n"
  "deletes them. Started from the desktop menu, it works in the site's working\n"
  "directory or in one of the user's own. Beside the window, rlz630-master\n"
  "exports, imports, backs up, restores and checks the master, prints the list\n"
  "of categories and shows the change history with its undo.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# The libraries come from the binaries (dpkg-shlibdeps, appended to this list); the window draws its
# texts in IPA's proportional gothic, which no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpq is loaded only for a master on a server, so dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libpq5")
# The launcher shows its failures in a dialog when zenity is there, else only on standard error.
# Only suggested: with its own recommendations it would bring some 190 packages to a workstation.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# lintian has nothing to say of the package, informational tags included: the programs are built
# with dpkg-buildflags' hardening (the top-level CMakeLists.txt) and lose the compiler's version note
# with their symbols (packaging/CMakeLists.txt), which also holds the one justified override.
include(CPack)
