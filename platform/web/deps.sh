#!/usr/bin/env bash
# Builds the web build's libraries with emscripten from Debian's source
# packages (SDL2, FreeType, zlib; SQLite's amalgamation is made from its
# source tree) into build/web/deps/prefix. Each one is built once: a stamp
# file per library keeps a second run fast.
#
# Sourced by scripts/web, which sets ROOT and WEB (build/web).
set -euo pipefail

DEPS="$WEB/deps"
PREFIX="$DEPS/prefix"
SRC="$DEPS/src"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC"

# Debian's emscripten ships a frozen cache; a writable copy lets it build the
# system library variants an optimised link asks for.
web_emscripten_env() {
    local cfg="$DEPS/emscripten.config"
    if [ ! -d "$DEPS/emcache" ]; then
        echo "web: copying emscripten's cache (once)"
        cp -a /usr/share/emscripten/cache "$DEPS/emcache.tmp"
        mv "$DEPS/emcache.tmp" "$DEPS/emcache"
    fi
    sed -e "s|^FROZEN_CACHE = .*|FROZEN_CACHE = False|" /usr/share/emscripten/.emscripten >"$cfg.tmp"
    printf "\nCACHE = '%s'\n" "$DEPS/emcache" >>"$cfg.tmp"
    mv "$cfg.tmp" "$cfg"
    export EM_CONFIG="$cfg"
    export EM_CACHE="$DEPS/emcache"
    export NODE_PATH=/usr/share/nodejs
    # Only the web prefix's .pc files, never the host's.
    export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig"
    export PKG_CONFIG_PATH=
}

# Debian's source packages through a private apt setup (scripts/lib).
# shellcheck source=../../scripts/lib/debian_source.sh
source "$ROOT/scripts/lib/debian_source.sh"
web_apt_source() {
    debian_source "$1" "$2" "$DEPS/apt"
}

web_build_sdl2() {
    [ -e "$PREFIX/.sdl2" ] && return 0
    echo "web: building SDL2 from Debian's source package"
    web_apt_source libsdl2 "$SRC/sdl2"
    emcmake cmake -S "$SRC/sdl2" -B "$SRC/sdl2/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >"$SRC/sdl2.log" 2>&1 ||
        { tail -30 "$SRC/sdl2.log"; return 1; }
    cmake --build "$SRC/sdl2/build" -j "$(nproc)" >>"$SRC/sdl2.log" 2>&1 ||
        { tail -30 "$SRC/sdl2.log"; return 1; }
    cmake --install "$SRC/sdl2/build" >>"$SRC/sdl2.log" 2>&1
    touch "$PREFIX/.sdl2"
}

web_build_zlib() {
    [ -e "$PREFIX/.zlib" ] && return 0
    echo "web: building zlib from Debian's source package"
    web_apt_source zlib "$SRC/zlib"
    local z="$SRC/zlib" objs=() f
    mkdir -p "$z/obj"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do
        emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$z/$f.c" -o "$z/obj/$f.o" || return 1
        objs+=("$z/obj/$f.o")
    done
    emar rcs "$PREFIX/lib/libz.a" "${objs[@]}"
    cp "$z/zlib.h" "$z/zconf.h" "$PREFIX/include/"
    touch "$PREFIX/.zlib"
}

web_build_freetype() {
    [ -e "$PREFIX/.freetype" ] && return 0
    echo "web: building FreeType from Debian's source package"
    web_apt_source freetype "$SRC/freetype"
    emcmake cmake -S "$SRC/freetype" -B "$SRC/freetype/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
        >"$SRC/freetype.log" 2>&1 || { tail -30 "$SRC/freetype.log"; return 1; }
    cmake --build "$SRC/freetype/build" -j "$(nproc)" >>"$SRC/freetype.log" 2>&1 ||
        { tail -30 "$SRC/freetype.log"; return 1; }
    cmake --install "$SRC/freetype/build" >>"$SRC/freetype.log" 2>&1
    touch "$PREFIX/.freetype"
}

# The store's SQLite as one C file; compiled by the game's own build.
web_build_sqlite() {
    [ -e "$PREFIX/.sqlite" ] && return 0
    echo "web: making SQLite's amalgamation from Debian's source package"
    sqlite_amalgamation "$PREFIX/sqlite" "$SRC" "$DEPS/apt" || return 1
    touch "$PREFIX/.sqlite"
}

web_build_deps() {
    web_emscripten_env
    # The dumps' JSON library is header-only: the machine's own copy serves.
    mkdir -p "$PREFIX/include"
    rm -rf "$PREFIX/include/nlohmann"
    cp -r /usr/include/nlohmann "$PREFIX/include/"
    web_build_sqlite
    web_build_zlib
    web_build_freetype
    web_build_sdl2
}
