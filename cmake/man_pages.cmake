# Man pages, made at build time by help2man from each program's --help and
# --version (run under the emulator where the build is for another
# machine) and a one-line description, gzipped as Debian wants them, and
# installed with the programs, with the EXAMPLES and SEE ALSO sections of
# NAME.h2m beside this file. Linux only. tarquellon's options are the
# stand-in host's, so its page is made only where the stand-in is the host.
find_program(TARQUELLON_HELP2MAN help2man)
find_program(TARQUELLON_GZIP gzip)
if(NOT TARQUELLON_HELP2MAN OR NOT TARQUELLON_GZIP)
  message(STATUS "Man pages left out: help2man or gzip was not found "
                 "(Debian: apt-get install help2man gzip)")
  return()
endif()

set(man_sections_dir ${CMAKE_CURRENT_LIST_DIR})

function(tarquellon_man_page target name description)
  set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
  # help2man runs the program through the shell, emulator and all.
  string(JOIN " " run ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${TARQUELLON_HELP2MAN} --no-info --section=1
            --name=${description} --include=${man_sections_dir}/${name}.h2m
            --output=${page} ${run}
    COMMAND ${TARQUELLON_GZIP} -9nf ${page}
    DEPENDS ${target} ${man_sections_dir}/${name}.h2m
    COMMENT "Making the man page ${name}(1)"
    VERBATIM)
  add_custom_target(tarquellon_man_${target} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT program)
endfunction()

if(TARGET tarquellon_standin_zq)
  tarquellon_man_page(tarquellon tarquellon
    "show the free regions of a process's address space, as a zq host module")
endif()
if(TARGET tarquellon_read)
  tarquellon_man_page(tarquellon_read tarquellon-read
    "read logs of free address-space reports")
endif()
