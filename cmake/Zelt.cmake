# Helpers shared by every subsystem folder.

# Shared libraries are linked with every symbol resolved (--no-undefined),
# except under the sanitizers: their runtime is linked into the program that
# loads the library, never into the library itself.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(ZELT_SHARED_NO_UNDEFINED "")
else()
  set(ZELT_SHARED_NO_UNDEFINED "LINKER:--no-undefined")
endif()

# The linker, chosen here for every program and library: lld (Debian's lld,
# which scripts/install-deps installs) when the compiler can use it, else the
# compiler's own. Linking the test programs, each with every static library
# below it, is the build's serial tail; lld takes it in a fraction of the
# time. (mold is not used: with the update library's version script it pulls
# every version step out of the engine's archive, and the test update
# libraries, which bring steps of their own, then define them twice.)
set(ZELT_LINKER lld CACHE STRING "Linker: lld (when the compiler can use it) or default")
if(ZELT_LINKER STREQUAL "lld")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" ZELT_HAVE_LLD)
  if(ZELT_HAVE_LLD)
    add_link_options("-fuse-ld=lld")
  endif()
endif()

# Unity builds: the sources of a library or test program are compiled a batch
# at a time as one unit, which reads the Qt headers once for the batch instead
# of once a file (most files here are short, and their time goes into the
# headers). A batch takes about as long as the slowest single file of a
# library at -O2 did. Names local to a file (anonymous namespace) must be
# unique across its target for that: scripts/unity-names makes them so. The
# bench and fuzz presets compile file by file, so that a file that compiles
# only after another one of its batch (a missing include) is seen there.
option(ZELT_UNITY_BUILD "Compile the libraries and test programs in unity batches" ON)
set(ZELT_UNITY_BATCH 16 CACHE STRING "Sources per unity unit of a library or test program")

# zelt_unity(<target> [<batch size>])
# Compiles the target in unity batches when ZELT_UNITY_BUILD is on, and
# records it for scripts/unity-names (build/unity-groups.txt).
function(zelt_unity target)
  if(NOT ZELT_UNITY_BUILD)
    return()
  endif()
  set(batch ${ZELT_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  get_property(targets GLOBAL PROPERTY ZELT_UNITY_TARGETS)
  if(NOT target IN_LIST targets)
    set_property(GLOBAL APPEND PROPERTY ZELT_UNITY_TARGETS ${target})
  endif()
endfunction()

# Writes build/unity-groups.txt at the end of the configuration: one line per
# unity target, its name and the sources compiled in its batches.
function(zelt_write_unity_groups)
  get_property(targets GLOBAL PROPERTY ZELT_UNITY_TARGETS)
  set(body "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(line "${target}")
    foreach(src IN LISTS sources)
      if(NOT src MATCHES "\\.(cpp|cc|cxx)$" OR src MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${dir}")
      get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(skip OR path MATCHES "^${CMAKE_BINARY_DIR}/")
        continue()
      endif()
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${path}")
      string(APPEND line " ${rel}")
    endforeach()
    string(APPEND body "${line}\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/unity-groups.txt" "${body}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zelt_write_unity_groups)

# moc as AUTOMOC runs it, but without the include folders. Given them, moc
# reads every header a header includes (the Qt Widgets headers, the project's
# own) to learn their macros, about two seconds a header, a quarter of a cold
# build's work; the project's headers need none of those macros (Q_OBJECT,
# signals, properties and enums are moc's own words), and without them moc
# writes the same code in a hundredth of the time. A header that does need a
# macro of another header to be read by moc (a macro that expands to Q_OBJECT,
# Q_DECLARE_INTERFACE of an interface it implements) takes ZELT_LEAN_MOC=OFF.
option(ZELT_LEAN_MOC "Run moc without the include folders" ON)
function(zelt_lean_moc_targets dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${CMAKE_BINARY_DIR}/moc-lean")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zelt_lean_moc_targets("${sub}")
  endforeach()
endfunction()
if(ZELT_LEAN_MOC AND TARGET Qt6::moc)
  get_target_property(zelt_moc Qt6::moc IMPORTED_LOCATION)
  if(NOT zelt_moc)
    get_target_property(zelt_moc_configs Qt6::moc IMPORTED_CONFIGURATIONS)
    list(GET zelt_moc_configs 0 zelt_moc_config)
    get_target_property(zelt_moc Qt6::moc IMPORTED_LOCATION_${zelt_moc_config})
  endif()
  # Written only when it differs: AUTOMOC runs moc again for every header
  # when its moc is newer than what it wrote.
  file(WRITE "${CMAKE_BINARY_DIR}/moc-lean.new"
    "#!/bin/sh\n"
    "# moc without the include folders AUTOMOC hands it (cmake/Zelt.cmake).\n"
    "for a do\n"
    "  shift\n"
    "  case \"$a\" in -I*) ;; *) set -- \"$@\" \"$a\" ;; esac\n"
    "done\n"
    "exec \"${zelt_moc}\" \"$@\"\n")
  file(COPY_FILE "${CMAKE_BINARY_DIR}/moc-lean.new" "${CMAKE_BINARY_DIR}/moc-lean" ONLY_IF_DIFFERENT)
  file(CHMOD "${CMAKE_BINARY_DIR}/moc-lean" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zelt_lean_moc_targets ${PROJECT_SOURCE_DIR})
endif()

# zelt_subsystem(<name> LIBS <deps...> [EXCLUDE <sub-folders...>] [PCH <headers...>])
# One static library per subsystem folder, made of every source in the folder
# (sub-folders included, except those named in EXCLUDE, which are libraries of
# their own), compiled in unity batches. Headers are reached as
# "<folder>/<Unit>.h" from src/. PCH names the headers that most of its files
# include, precompiled once for the library (project headers by their path
# under src/).
function(zelt_subsystem name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  zelt_unity(${name})
  if(ARG_PCH)
    zelt_pch(${name} ${ARG_PCH})
  endif()
endfunction()

# zelt_pch(<target> <headers...>)
# Precompiled headers: <Qt> and <std> names as they stand, project headers by
# their path under src/.
function(zelt_pch target)
  set(headers "")
  foreach(h IN LISTS ARGN)
    if(h MATCHES "^<")
      list(APPEND headers "${h}")
    else()
      list(APPEND headers "${PROJECT_SOURCE_DIR}/src/${h}")
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Test programs are compiled without optimisation and with line tables only:
# their time goes into the database, and a cold build of them takes a third
# of the time it takes at -O2 -g. The code they test keeps the build type's.
set(ZELT_TEST_COMPILE_OPTIONS -O0 -g1 CACHE STRING "Compile options of the test programs")

# zelt_tests(<folder> LIBS <libs...>)
# One test program per tests/<folder>, made of every source in it; each
# GoogleTest suite becomes a CTest entry that runs the program once for the
# whole suite, so that CTest runs the suites in parallel and a program start
# is paid per suite (cmake/ZeltTestSuitesAdd.cmake). A folder that links
# zelt_testchain waits for the chain templates, made once per run.
function(zelt_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  # A peers/ sub-folder holds programs of their own (the tests' servers).
  list(FILTER sources EXCLUDE REGEX "/peers/")
  # Fixtures several programs share are a library of their own (tests/).
  if(ZELT_SHARED_TEST_SOURCES)
    list(REMOVE_ITEM sources ${ZELT_SHARED_TEST_SOURCES})
  endif()
  string(REPLACE "/" "_" target "${folder}_tests")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE zelt_testsupport ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -Wall -Wextra ${ZELT_TEST_COMPILE_OPTIONS})
  # The precompiled headers of every test program are made once, by a program
  # that is never run, compiled as they are (in the same folder: the test
  # library's definitions name it).
  if(NOT TARGET zelt_test_pch)
    add_executable(zelt_test_pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/testsupport/TestPch.cpp)
    target_link_libraries(zelt_test_pch PRIVATE zelt_testsupport)
    target_compile_options(zelt_test_pch PRIVATE -Wall -Wextra ${ZELT_TEST_COMPILE_OPTIONS})
    target_precompile_headers(zelt_test_pch PRIVATE <gtest/gtest.h> <QString> <QStringList> <QVariant> <QDateTime>)
  endif()
  target_precompile_headers(${target} REUSE_FROM zelt_test_pch)
  zelt_unity(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(properties ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS ${folder})
  if(zelt_testchain IN_LIST ARG_LIBS)
    list(APPEND properties FIXTURES_REQUIRED ChainTemplates)
  endif()
  zelt_test_suites(${target} ${properties})
endfunction()

# zelt_test_suites(<target> <property value>...)
# The CTest entries of a test program, one per GoogleTest suite, listed when
# CTest starts (the program is built by then) and listed again whenever the
# program is newer than the list.
function(zelt_test_suites target)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(script "${PROJECT_SOURCE_DIR}/cmake/ZeltTestSuitesAdd.cmake")
  set(seconds "${PROJECT_SOURCE_DIR}/tests/suite-seconds.txt")
  string(CONCAT content
    "set(exe [==[$<TARGET_FILE:${target}>]==])\n"
    "set(list [==[${base}_tests.cmake]==])\n"
    "if(EXISTS \"\${exe}\")\n"
    "  if(NOT EXISTS \"\${list}\" OR NOT \"\${list}\" IS_NEWER_THAN \"\${exe}\" OR\n"
    "     NOT \"\${list}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"\${list}\" IS_NEWER_THAN [==[${script}]==] OR\n"
    "     NOT \"\${list}\" IS_NEWER_THAN [==[${seconds}]==])\n"
    "    set(TEST_EXECUTABLE \"\${exe}\")\n"
    "    set(CTEST_FILE \"\${list}\")\n"
    "    set(SUITE_SECONDS [==[${seconds}]==])\n"
    "    set(TEST_PROPERTIES [==[${ARGN}]==])\n"
    "    include([==[${script}]==])\n"
    "  endif()\n"
    "  include(\"\${list}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# zelt_resources(<target> <name> <folder>)
# Embeds every file under <folder> with Qt's resource system, under
# ":/<prefix>/<path below folder>"; the code initialises it with
# Q_INIT_RESOURCE(<name>). Adding a file needs no list to be edited.
function(zelt_resources target name folder prefix)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*)
  list(FILTER files EXCLUDE REGEX "(^|/)(PLACEHOLDERS\\.md|.*\\.qrc)$")
  list(SORT files)
  set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc")
  set(body "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/${prefix}\">\n")
  foreach(f IN LISTS files)
    string(APPEND body "    <file alias=\"${f}\">${folder}/${f}</file>\n")
  endforeach()
  string(APPEND body "  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${body}")
  target_sources(${target} PRIVATE ${qrc})
endfunction()
