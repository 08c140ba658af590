# Fails where an include points up or across a layer: cmake -DSOURCE=DIR -P.
#
# The reader's layers are the folders under reader/ that declare
# tarquellon_reader_layer(NAME ... DEPENDS ...): a file of a layer may
# include its own folder and the layers its DEPENDS reach, and a test
# there (a file named *_test*) also what its folder's tarquellon_test
# LIBRARIES reach. The program's own files at reader/ may include every
# layer. The product's folders follow the table below. Every reader layer
# may include the report's words and digits, which the module and the
# reader share.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE)
  message(FATAL_ERROR "name the source tree: cmake -DSOURCE=DIR -P check_layers.cmake")
endif()

# FOLDER=what its files may include (comma-separated), beside themselves; tests may include
# tests/ and the stand-in's controls besides.
set(product_rules
    "host="
    "command_line="
    "survey="
    "module=host,survey"
    "standin=host,command_line")
set(shared_headers survey/report_words.h survey/report_digits.h)

# The layers named in DEPENDS or LIBRARIES, without the prefix.
function(named_layers text out)
  string(REGEX MATCHALL "tarquellon_(reader_[a-z_]+|command_line)" found "${text}")
  set(names "")
  foreach(name IN LISTS found)
    string(REGEX REPLACE "^tarquellon_(reader_)?" "" name "${name}")
    if(NOT name STREQUAL "json")
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

file(GLOB layer_lists RELATIVE ${SOURCE}/reader ${SOURCE}/reader/*/CMakeLists.txt)
set(layers "")
foreach(list_file IN LISTS layer_lists)
  get_filename_component(folder ${list_file} DIRECTORY)
  file(READ ${SOURCE}/reader/${list_file} text)
  string(REGEX MATCH "tarquellon_reader_layer\\(([a-z_]+)[^)]*\\)" declared "${text}")
  if(NOT declared)
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  if(NOT name STREQUAL folder)
    message(SEND_ERROR "reader/${folder}/ declares the layer '${name}'")
  endif()
  string(REGEX REPLACE ".*DEPENDS" "" depends "${declared}")
  named_layers("${depends}" depends_${name})
  string(REGEX MATCHALL "tarquellon_test\\([^)]*\\)" tests "${text}")
  string(REGEX REPLACE ".*LIBRARIES" "" tests "${tests}")
  named_layers("${tests}" test_depends_${name})
  list(APPEND layers ${name})
endforeach()

# What a list of layers reaches, through each one's DEPENDS.
function(reach start out)
  set(seen "")
  set(todo ${start})
  while(todo)
    list(POP_FRONT todo layer)
    if(layer IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${layer})
    list(APPEND todo ${depends_${layer}})
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

set(faults 0)
function(check_file file allowed)
  file(STRINGS ${SOURCE}/${file} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
    if(NOT included MATCHES "/" OR included MATCHES "^(gtest|gmock|benchmark|nlohmann)/")
      continue()
    endif()
    if(included IN_LIST shared_headers AND file MATCHES "^reader/")
      continue()
    endif()
    if(included MATCHES "^reader/[^/]+$")
      set(target reader)
    elseif(included MATCHES "^reader/([^/]+)/")
      set(target reader/${CMAKE_MATCH_1})
    else()
      string(REGEX REPLACE "/.*" "" target "${included}")
    endif()
    if(NOT target IN_LIST allowed)
      message(SEND_ERROR "${file}: includes ${included}, which its layer does not take")
      math(EXPR faults "${faults} + 1")
      set(faults ${faults} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE}
     ${SOURCE}/host/*.h ${SOURCE}/host/*.c ${SOURCE}/host/*.cc
     ${SOURCE}/command_line/*.h ${SOURCE}/command_line/*.cc
     ${SOURCE}/survey/*.h ${SOURCE}/survey/*.cc
     ${SOURCE}/module/*.h ${SOURCE}/module/*.cc ${SOURCE}/module/*.c
     ${SOURCE}/standin/*.h ${SOURCE}/standin/*.cc ${SOURCE}/standin/*.c
     ${SOURCE}/reader/*.h ${SOURCE}/reader/*.cc)
foreach(file IN LISTS sources)
  string(REGEX REPLACE "/.*" "" top "${file}")
  get_filename_component(name ${file} NAME)
  set(is_test FALSE)
  if(name MATCHES "_test")
    set(is_test TRUE)
  endif()
  if(top STREQUAL "reader")
    if(file MATCHES "^reader/([^/]+)/")
      set(layer ${CMAKE_MATCH_1})
      if(NOT layer IN_LIST layers)
        message(SEND_ERROR "${file}: reader/${layer}/ is no layer (no tarquellon_reader_layer)")
        math(EXPR faults "${faults} + 1")
        continue()
      endif()
      set(start ${layer})
      if(is_test)
        list(APPEND start ${test_depends_${layer}})
      endif()
      reach("${start}" reached)
      set(allowed "")
      foreach(reached_layer IN LISTS reached)
        if(reached_layer STREQUAL "command_line")
          list(APPEND allowed command_line)
        else()
          list(APPEND allowed reader/${reached_layer})
        endif()
      endforeach()
    else()
      set(allowed reader command_line)
      foreach(layer IN LISTS layers)
        list(APPEND allowed reader/${layer})
      endforeach()
    endif()
  else()
    set(allowed ${top})
    foreach(rule IN LISTS product_rules)
      if(rule MATCHES "^${top}=(.*)")
        string(REPLACE "," ";" taken "${CMAKE_MATCH_1}")
        list(APPEND allowed ${taken})
      endif()
    endforeach()
  endif()
  if(is_test)
    list(APPEND allowed tests standin)
  endif()
  check_file(${file} "${allowed}")
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} includes point up or across a layer (see docs/layout.md)")
endif()
list(LENGTH sources checked)
message(STATUS "layers kept: ${checked} files, each including only its layer and those below")
