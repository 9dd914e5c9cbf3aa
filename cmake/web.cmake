# The game for the browser: the same engine, game and app code, the browser back end from
# engine/platform/web/, and the libraries built from Debian's sources (CMAKE_PREFIX_PATH, written by
# tools/web_deps.sh). The raster and template workers run as WebAssembly threads, which need the page
# served cross-origin isolated (tools/web.sh serve sends the headers).
set(LUMI_WEB_FLAGS -pthread -fexceptions)
add_compile_options(${LUMI_WEB_FLAGS})
# Two gaps of its C++ library filled from web/compat/: <coroutine> and floating-point from_chars.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcoroutines-ts> -Wno-deprecated-experimental-coroutine
                    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/charconv_float.h>")
add_link_options(${LUMI_WEB_FLAGS})

find_package(SDL2 REQUIRED CONFIG)
# SDL2_image was built to read PNG with its own stb code; its package file still asks for libpng.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
# nlohmann-json is headers only: its Debian package's headers, without the rest of the host's /usr/include.
set(LUMI_WEB_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(COPY /usr/include/nlohmann DESTINATION ${LUMI_WEB_INCLUDE})

set(LUMI_WEB_SDL SDL2::SDL2-static SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
    SDL2_mixer::SDL2_mixer-static)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
# The page asks with fetch; the desktop's HTTP client has no sockets to use here.
list(REMOVE_ITEM ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/sdk/http_get.cpp)
add_library(lumi_engine STATIC ${ENGINE_SOURCES})
target_include_directories(lumi_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(lumi_engine SYSTEM PUBLIC ${LUMI_WEB_INCLUDE} ${CMAKE_SOURCE_DIR}/web/compat)
target_compile_options(lumi_engine PRIVATE ${LUMI_WARNINGS})
target_link_libraries(lumi_engine PRIVATE ${LUMI_WEB_SDL} box2d::box2d)
target_compile_definitions(lumi_engine PUBLIC ${LUMI_BUILD_SETTINGS} LUMI_RESOURCE_DIR="/resources")

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(lumi_game STATIC ${GAME_SOURCES})
target_compile_options(lumi_game PRIVATE ${LUMI_WARNINGS})
target_link_libraries(lumi_game PUBLIC lumi_engine)

# The play-script driver comes along, so the page can run the project's scripts; a page has no
# loopback site to listen on (web/src/ has its stand-in).
file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_SOURCE_DIR}/app/loopback_site.cpp)
add_executable(lumivale ${APP_SOURCES} web/src/loopback_site.cpp)
target_compile_options(lumivale PRIVATE ${LUMI_WARNINGS})
target_link_libraries(lumivale PRIVATE lumi_game)
set_target_properties(lumivale PROPERTIES SUFFIX .js)  # web/index.html is the page

# What the first screen needs is preloaded: the resources (templates and sprites, text that packs
# small) and the one font family the game's two languages draw with.
set(LUMI_FONT_DIR /usr/share/fonts/truetype/dejavu)
target_link_options(lumivale PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=256MB -sMAXIMUM_MEMORY=2GB
  -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency+4 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,UTF8ToString] -sEXPORTED_FUNCTIONS=[_main,_lumi_http_get_done]
  -lidbfs.js -Wl,--wrap=flock
  # What SDL's audio and event code call on the JavaScript side (the toolchain's own SDL port would add them).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_js_functions.json
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/resources@/resources"
  "SHELL:--preload-file ${LUMI_FONT_DIR}/DejaVuSans.ttf@${LUMI_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${LUMI_FONT_DIR}/DejaVuSans-Bold.ttf@${LUMI_FONT_DIR}/DejaVuSans-Bold.ttf")
set_property(TARGET lumivale APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page.js)
configure_file(web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
