# Where an installed RLZ630 puts its files (the GNU directories), and the one call that installs a
# program with its manual page.
include(GNUInstallDirs)

# Installs the executable TARGET into the binary directory and its section-1 manual page PAGE (a roff
# file that may name @PROJECT_VERSION@) with the version filled in, gzipped as Debian expects and
# reproducibly (no name or time stamp in the archive).
function(rlz_install_program target page)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  get_filename_component(name ${page} NAME)
  set(configured ${PROJECT_BINARY_DIR}/man/${name})
  configure_file(${page} ${configured} @ONLY)
  add_custom_command(OUTPUT ${configured}.gz
    COMMAND gzip -9nf --keep ${configured}
    DEPENDS ${configured}
    COMMENT "Compressing the manual page ${name}")
  add_custom_target(manual_page_${name} ALL DEPENDS ${configured}.gz)
  install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
