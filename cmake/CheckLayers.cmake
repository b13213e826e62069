cmake_minimum_required(VERSION 3.25)
# The layer rule: a layer includes only itself and the layers below it.
#   platform   -> nothing of ours
#   resources  -> nothing of ours
#   components -> platform
#   service    -> platform, components
#   server     -> platform, components, service
#   shell      -> platform, resources, components, service
#   playback, catalogue, user, live -> those, and each other
#   app        -> everything
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake; fails listing every offending include.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

set(allowed_platform platform)
set(allowed_resources resources)
set(allowed_components components platform)
set(allowed_service service components platform)
set(allowed_server server service components platform)
set(allowed_shell shell service components platform resources)
set(screens playback catalogue user live)
foreach(layer ${screens})
  set(allowed_${layer} ${screens} shell service components platform resources)
endforeach()
set(allowed_app app ${screens} shell service components platform resources)
set(layers platform resources components service server shell ${screens} app)

set(violations "")
foreach(layer ${layers})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]+/" first "${included}")
      string(REPLACE "/" "" first "${first}")
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      if(first STREQUAL "")
        # Every include names its layer, so that a reader sees where it comes from.
        list(APPEND violations "${shown}: \"${included}\" does not name its layer")
      elseif(first IN_LIST layers AND NOT first IN_LIST allowed_${layer})
        list(APPEND violations "${shown}: ${layer} must not include ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "layer rule broken:\n  ${text}")
endif()
message(STATUS "layer rule holds")
