# Checks that no library below the windows, nor the test program of one, links Qt Widgets, directly or through
# another library. Run: cmake -DLIENS=<file> -P VerifierLiens.cmake, where each line of the file is
# "<target>: <every library it links, directly or not, separated by commas>" (tests/CMakeLists.txt writes it when the
# project is configured). Fails listing every offending target.
cmake_minimum_required(VERSION 3.25)

if(NOT LIENS OR NOT EXISTS "${LIENS}")
  message(FATAL_ERROR "LIENS (the file of the targets' libraries) is missing")
endif()

file(STRINGS "${LIENS}" lignes)
set(fautes "")
foreach(ligne ${lignes})
  if(NOT ligne MATCHES "^([^:]+): (.*)$")
    continue()
  endif()
  set(cible ${CMAKE_MATCH_1})
  string(REPLACE "," ";" liens "${CMAKE_MATCH_2}")
  foreach(lien ${liens})
    if(lien MATCHES "^Qt[0-9]*::([A-Za-z]*Widgets)$")
      list(APPEND fautes "${cible} links ${lien}")
    endif()
  endforeach()
endforeach()

if(fautes)
  list(JOIN fautes "\n" texte)
  message(FATAL_ERROR "Qt Widgets below the windows:\n${texte}")
endif()
message(STATUS "No library below the windows links Qt Widgets")
