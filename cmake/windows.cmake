# The Windows build: tests run under Wine in a private prefix inside the build tree, with one
# persistent wineserver for the whole run (a CTest fixture), so that each start of a test
# program costs hundredths of a second instead of half of one.

# Every .exe and each test's bytes are the same whatever the console's code page is.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

set(BANDFARM_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(BANDFARM_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${BANDFARM_WINE_RUN}
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
# Test programs, test discovery included, start through the wrapper that names the prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${BANDFARM_WINE_RUN})

# GoogleTest built for mingw from Debian's sources, once per build tree (about 8 s).
set(BANDFARM_GTEST_PREFIX "${CMAKE_BINARY_DIR}/googletest-mingw")
if(NOT EXISTS ${BANDFARM_GTEST_PREFIX}/lib/cmake/GTest/GTestConfig.cmake)
  set(gtest_build "${CMAKE_BINARY_DIR}/googletest-mingw-build")
  message(STATUS "Building GoogleTest for mingw into ${BANDFARM_GTEST_PREFIX}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S /usr/src/googletest -B ${gtest_build} -G ${CMAKE_GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX=${BANDFARM_GTEST_PREFIX} -Dgtest_disable_pthreads=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${gtest_build} --target install -j 8
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${BANDFARM_GTEST_PREFIX})

# The wineserver of the prefix: started once before the Wine tests, ended after them (ending
# the wineserver's process alone would leave Wine's service processes behind).
function(bandfarm_wine_fixture)
  add_test(NAME wine.start_server COMMAND ${BANDFARM_WINE_RUN} --start-server)
  add_test(NAME wine.stop_server COMMAND ${BANDFARM_WINE_RUN} --stop-server)
  set_tests_properties(wine.start_server PROPERTIES FIXTURES_SETUP wine_server LABELS "slow;wine")
  set_tests_properties(wine.stop_server PROPERTIES FIXTURES_CLEANUP wine_server LABELS "slow;wine")
endfunction()

# gtest_discover_tests flattens a list-valued property, so the discovered tests of the current
# directory get their labels from a file that CTest reads after them.
function(bandfarm_label_discovered_tests labels)
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/discovered_test_labels.cmake)
  file(WRITE ${label_file} [=[
file(GLOB discovered_lists "]=] ${CMAKE_CURRENT_BINARY_DIR} [=[/*_tests.cmake")
foreach(list_file ${discovered_lists})
  file(STRINGS ${list_file} added REGEX "^add_test\\(\\[=\\[")
  foreach(line ${added})
    string(REGEX REPLACE "^add_test\\(\\[=\\[([^]]*)\\]=\\].*" "\\1" name "${line}")
    set_tests_properties("${name}" PROPERTIES LABELS "]=] "${labels}" [=[")
  endforeach()
endforeach()
]=])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# The ready-to-copy folder and zip of the programs that exist in this build, built with the
# rest (ALL):
#   bandfarm-<version>-windows-x64/        the programs stripped, README.txt, the sample scene
#   bandfarm-<version>-windows-x64.zip     that folder packed
#   bandfarm-<version>-windows-x64-debug/  <program>.exe.debug: the debug information, which
#                                          addr2line reads for a failure report's address
# Each stripped program names its debug file (.gnu_debuglink), so addr2line also finds it
# when it lies beside the program.
function(bandfarm_windows_zip)
  set(zip_name bandfarm-${PROJECT_VERSION}-windows-x64)
  set(folder ${CMAKE_BINARY_DIR}/${zip_name})
  set(debug_folder ${folder}-debug)
  set(readme ${CMAKE_BINARY_DIR}/windows-README.txt)
  set(scene ${CMAKE_SOURCE_DIR}/samples/chess.pov)
  # Notepad and cmd's type expect CR LF line ends.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${readme} @ONLY
                 NEWLINE_STYLE CRLF)
  set(split_commands)
  set(targets)
  foreach(program ${ARGN})
    if(TARGET ${program})
      set(debug_file ${debug_folder}/${program}.exe.debug)
      list(APPEND split_commands
           COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${program}> ${debug_file}
           COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file}
                   $<TARGET_FILE:${program}> ${folder}/${program}.exe)
      list(APPEND targets ${program})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${folder}.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder} ${debug_folder} ${folder}.zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder} ${debug_folder}
    ${split_commands}
    COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${folder}/README.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${scene} ${folder}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${folder}.zip --format=zip ${zip_name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${targets} ${readme} ${scene}
    COMMENT "Packing ${folder}.zip"
    VERBATIM)
  add_custom_target(windows_zip ALL DEPENDS ${folder}.zip)
  # For the zip's test.
  set(BANDFARM_WINDOWS_ZIP ${folder}.zip PARENT_SCOPE)
  set(BANDFARM_WINDOWS_DEBUG ${debug_folder} PARENT_SCOPE)
endfunction()
