# Checks that no source folder includes a header of a layer above it (or beside it where the layers do not
# depend on each other). Run: cmake -DRACINE=<src folder> -P VerifierCouches.cmake. Fails listing every
# offending line.
#
# Layers, from the bottom: records, import, production (the core) and security (the password, beside the core) <
# platform < storage < placement (where the firm's data lives), processing and outputs (outputs without storage) <
# ui (ui/common below each window folder) < app. Two third-party libraries are spoken to by one layer alone: SQLite
# by storage and placement (the room that moves and proves the database file), OpenSSL by security. Placement has
# one entry: outside it, only placement/Placement.h is included.
cmake_minimum_required(VERSION 3.25)

if(NOT RACINE)
  message(FATAL_ERROR "RACINE (the src folder to check) is missing")
endif()
get_filename_component(RACINE "${RACINE}" ABSOLUTE)

set(coeur records import production)
set(permis_records ${coeur})
set(permis_import ${coeur})
set(permis_production ${coeur})
set(permis_security ${coeur} security)
set(permis_platform ${coeur} platform)
set(permis_storage ${coeur} platform storage)
set(permis_placement ${coeur} platform storage placement)
set(permis_processing ${coeur} platform storage processing)
set(permis_outputs ${coeur} platform outputs)
set(permis_ui ${coeur} security platform storage placement processing outputs ui)

file(GLOB_RECURSE sources RELATIVE ${RACINE} ${RACINE}/*.h ${RACINE}/*.cpp)
set(fautes "")
foreach(source ${sources})
  string(REPLACE "/" ";" parties ${source})
  list(LENGTH parties profondeur)
  if(profondeur LESS 2)
    continue() # main.cpp and the like: the executable may include anything
  endif()
  list(GET parties 0 couche)
  if(NOT couche STREQUAL "placement")
    file(STRINGS ${RACINE}/${source} entrees REGEX "^[ \t]*#[ \t]*include[ \t]*\"placement/")
    foreach(ligne ${entrees})
      if(NOT ligne MATCHES "\"placement/Placement\\.h\"")
        list(APPEND fautes "${source}: placement is entered by placement/Placement.h only")
      endif()
    endforeach()
  endif()
  if(couche STREQUAL "app")
    continue()
  endif()
  if(NOT DEFINED permis_${couche})
    list(APPEND fautes "${source}: folder ${couche} is in no layer (add it to tools/VerifierCouches.cmake)")
    continue()
  endif()
  set(sous_dossier "")
  if(couche STREQUAL "ui" AND profondeur GREATER 2)
    list(GET parties 1 sous_dossier)
  endif()

  file(STRINGS ${RACINE}/${source} systeme REGEX "^[ \t]*#[ \t]*include[ \t]*<(sqlite3\\.h|openssl/)")
  foreach(ligne ${systeme})
    if(ligne MATCHES "<sqlite3\\.h>" AND NOT couche STREQUAL "storage" AND NOT couche STREQUAL "placement")
      list(APPEND fautes "${source}: only storage and placement may include sqlite3.h")
    elseif(ligne MATCHES "<openssl/([^>]*)>" AND NOT couche STREQUAL "security")
      list(APPEND fautes "${source}: only security may include openssl/${CMAKE_MATCH_1}")
    endif()
  endforeach()

  file(STRINGS ${RACINE}/${source} lignes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(ligne ${lignes})
    if(NOT ligne MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]*)\"")
      continue() # a header of the same folder
    endif()
    set(cible ${CMAKE_MATCH_1})
    set(reste ${CMAKE_MATCH_2})
    if(NOT cible IN_LIST permis_${couche})
      list(APPEND fautes "${source}: ${couche} may not include ${cible}/${reste}")
      continue()
    endif()
    # Inside the windows: ui/common sees only itself; a window folder sees ui/common and itself.
    if(cible STREQUAL "ui" AND reste MATCHES "^([^/]+)/")
      set(dossier_cible ${CMAKE_MATCH_1})
      if(NOT dossier_cible STREQUAL "common" AND NOT dossier_cible STREQUAL sous_dossier)
        list(APPEND fautes "${source}: ui/${sous_dossier} may not include ui/${reste}")
      endif()
    endif()
  endforeach()
endforeach()

if(fautes)
  list(JOIN fautes "\n" texte)
  message(FATAL_ERROR "Layering broken:\n${texte}")
endif()
message(STATUS "Layering respected in ${RACINE}")
