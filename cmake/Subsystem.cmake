# game_subsystem(NAME [FOLDER dir | FOLDERS dirs...] [EXCLUDE files...] [DEPS ...] [LIBS ...] [PRIVATE_LIBS ...])
# One static library per layer, built from every source below its folder (subfolders
# included, so a new file needs no edit here). A layer of several folders (FOLDERS) is one
# library whose folders see each other. A layer with no sources yet becomes an interface
# target so the layering is declared from the start.
#
# The walls between layers: a target does not see the source root. Each layer gets a
# staged include folder holding one link per folder, FOLDER -> the real folder, and hands
# it on to the layers above through DEPS. So engine code sees platform/ and app/ headers but
# an include of "frontend/..." or "platform/gl/..." from engine simply does not resolve.
# Walls inside one library are kept by scripts/check_layers.sh.
# Third-party libraries (LIBS, PRIVATE_LIBS) are linked by the platform parts that wrap
# them; PRIVATE_LIBS keeps their headers out of every layer above.
function(game_subsystem name)
  cmake_parse_arguments(ARG "" "FOLDER" "FOLDERS;EXCLUDE;DEPS;LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_FOLDERS)
    set(folders ${ARG_FOLDERS})
  elseif(ARG_FOLDER)
    set(folders ${ARG_FOLDER})
  else()
    file(RELATIVE_PATH folders ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  set(stage ${CMAKE_BINARY_DIR}/layers/${name})
  set(sources)
  foreach(folder ${folders})
    set(dir ${CMAKE_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    foreach(excluded ${ARG_EXCLUDE})
      list(REMOVE_ITEM folder_sources ${dir}/${excluded})
    endforeach()
    list(APPEND sources ${folder_sources})

    # A folder that does not exist yet gets its link once it does (the next configure).
    if(IS_DIRECTORY ${dir})
      get_filename_component(parent ${stage}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      if(NOT IS_SYMLINK ${stage}/${folder})
        file(CREATE_LINK ${dir} ${stage}/${folder} SYMBOLIC)
      endif()
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${stage})

  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${stage})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${stage})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# game_test_suite(NAME FOLDER LIBS...)
# Every *Test.cpp in tests/FOLDER goes into one GoogleTest program per subsystem. Tests
# see the whole tree (their own helpers sit in tests/support, linked as test_support).
function(game_test_suite name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TEST_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    TEST_GAME_DIR="${GAME_DIR}")
  # Suites named *OwnDisplay change the display's mode or gamma ramp: they run on an X server of their
  # own, and suites named *RepeatTest do a whole job twice and get a longer limit; both are added by
  # hand in tests/CMakeLists.txt.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*OwnDisplay.*:*RepeatTest.*" PROPERTIES TIMEOUT 300)
endfunction()
