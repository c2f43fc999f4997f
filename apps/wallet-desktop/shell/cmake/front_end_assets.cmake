# Script mode, run on every build: makes sure the built front end is there and
# current, then packs it into a C++ source.
#   -DDIST=<folder> -DFRONTEND=<front-end sources> -DPLACEHOLDER=<folder>
#   -DNPM=<npm or empty> -DTOOL=<embed tool> -DOUTPUT=<file.cpp>
# The front end is (re)built with npm when DIST is its own dist/ folder and it
# is missing or older than a source. Without a front end at all the small
# placeholder page stands in.
set(folder "${DIST}")
if(EXISTS "${FRONTEND}/package.json" AND DIST STREQUAL "${FRONTEND}/dist")
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
    "${FRONTEND}/index.html" "${FRONTEND}/package.json" "${FRONTEND}/package-lock.json"
    "${FRONTEND}/vite.config.*" "${FRONTEND}/src/*" "${FRONTEND}/public/*")
  set(stale FALSE)
  if(NOT EXISTS "${DIST}/index.html")
    set(stale TRUE)
  else()
    foreach(source IN LISTS sources)
      if("${source}" IS_NEWER_THAN "${DIST}/index.html")
        set(stale TRUE)
        break()
      endif()
    endforeach()
  endif()
  if(stale)
    if(NOT NPM)
      message(FATAL_ERROR "the front end needs building but npm was not found")
    endif()
    if(NOT EXISTS "${FRONTEND}/node_modules")
      execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${FRONTEND}" RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "npm ci failed in ${FRONTEND}")
      endif()
    endif()
    execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${FRONTEND}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the front-end build failed in ${FRONTEND}")
    endif()
    # vite keeps the old time stamp of unchanged files; mark the build as current.
    file(TOUCH_NOCREATE "${DIST}/index.html")
  endif()
elseif(NOT EXISTS "${DIST}/index.html")
  message(STATUS "no built front end at ${DIST}: packing the placeholder page")
  set(folder "${PLACEHOLDER}")
endif()
execute_process(COMMAND "${TOOL}" assets "${folder}" "${OUTPUT}" front_end_assets RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing ${folder} failed")
endif()
