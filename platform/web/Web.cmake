# The web build: the same layers as the desktop, compiled with emscripten over
# libraries built for the web by platform/web/deps.sh (LANES_WEB_PREFIX).
# Two programs: the page's game (lanes.js, .wasm, .data) and lanes-sim for
# node, the headless form the scenario scripts run on.
set(LANES_WEB_PREFIX "" CACHE PATH "Libraries built for the web (platform/web/deps.sh)")
if(NOT EXISTS "${LANES_WEB_PREFIX}/sqlite/sqlite3.c")
  message(FATAL_ERROR "LANES_WEB_PREFIX must hold the web libraries; scripts/web builds them")
endif()
set(LANES_WEB_FONT "" CACHE FILEPATH "The text font for the page (subset to the game's texts)")
# One static program: no code needs to be position independent.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# -Wshadow=local is GCC's; clang has the plain form.
list(REMOVE_ITEM LANES_WARNINGS -Wshadow=local)
list(APPEND LANES_WARNINGS -Wshadow-uncaptured-local)
# libc++ 13 keeps coroutines in std::experimental (engine/core/Coroutine.h).
list(APPEND LANES_WARNINGS -Wno-deprecated-experimental-coroutine)

# No threads: pthreads on the web need cross-origin isolation and every
# library rebuilt for them.
add_library(lanes_sqlite STATIC ${LANES_WEB_PREFIX}/sqlite/sqlite3.c)
target_include_directories(lanes_sqlite SYSTEM PUBLIC ${LANES_WEB_PREFIX}/sqlite)
target_compile_definitions(lanes_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)

add_library(lanes_web_json INTERFACE)
target_include_directories(lanes_web_json SYSTEM INTERFACE ${LANES_WEB_PREFIX}/include)

lanes_layers(lanes_sqlite)

add_library(lanes_app STATIC ${LANES_APP_SOURCES})
target_include_directories(lanes_app PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(lanes_app PRIVATE ${LANES_WARNINGS})
target_link_libraries(lanes_app PUBLIC lanes_scene lanes_headless PRIVATE lanes_web_json)

set(LANES_WEB_LINK -sALLOW_MEMORY_GROWTH=1)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(APPEND LANES_WEB_LINK -O2)
endif()

# lanes-sim for node, on the machine's own files.
add_executable(lanes-sim app/lanes_sim.cpp)
target_compile_options(lanes-sim PRIVATE ${LANES_WARNINGS})
target_link_libraries(lanes-sim PRIVATE lanes_app)
# Node 20 has fetch, which this emscripten would take for a URL loader: load
# the wasm from the file, at once.
target_link_options(lanes-sim PRIVATE ${LANES_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1
                    -sWASM_ASYNC_COMPILATION=0
                    -sEXIT_RUNTIME=1)

# The page's game: SDL2 (its audio and video), FreeType, zlib from the prefix.
set(CMAKE_FIND_ROOT_PATH ${LANES_WEB_PREFIX} ${CMAKE_FIND_ROOT_PATH})
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
add_library(lanes_web_zlib INTERFACE)
target_include_directories(lanes_web_zlib SYSTEM INTERFACE ${LANES_WEB_PREFIX}/include)
target_link_libraries(lanes_web_zlib INTERFACE ${LANES_WEB_PREFIX}/lib/libz.a)

# The font comes with the page; fontconfig has nothing to search there.
file(GLOB_RECURSE sdl_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sdl/*.cpp)
list(FILTER sdl_srcs EXCLUDE REGEX "/FontSearch\\.cpp$")
add_library(lanes_sdl STATIC ${sdl_srcs})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/layers/lanes_sdl/platform)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform/sdl ${CMAKE_BINARY_DIR}/layers/lanes_sdl/platform/sdl
     SYMBOLIC)
target_include_directories(lanes_sdl PUBLIC ${CMAKE_BINARY_DIR}/layers/lanes_sdl)
target_compile_options(lanes_sdl PRIVATE ${LANES_WARNINGS})
target_link_libraries(lanes_sdl PUBLIC lanes_engine PRIVATE PkgConfig::SDL2 PkgConfig::FREETYPE
                      lanes_web_zlib)

lanes_layer(lanes_web DIRS platform/web DEPS lanes_engine PRIVATE_DEPS PkgConfig::SDL2)

add_executable(lanes app/lanes_web.cpp app/Frontend.cpp)
target_compile_options(lanes PRIVATE ${LANES_WARNINGS})
target_link_libraries(lanes PRIVATE lanes_app lanes_sdl lanes_web PkgConfig::SDL2)
target_link_options(lanes PRIVATE ${LANES_WEB_LINK} -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1 -lidbfs.js -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString
  "-sEXPORTED_FUNCTIONS=_main,_lanes_page_hidden,_lanes_safe_area,_lanes_dump"
  --js-library ${CMAKE_SOURCE_DIR}/platform/web/library.js
  --preload-file ${LANES_WEB_FONT}@/assets/font.ttf)
set_property(TARGET lanes APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/library.js
             ${LANES_WEB_FONT})
