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

# A private apt setup that fetches source packages from the same archive the
# machine's own apt sources name, without touching the system's lists.
web_apt_source() {
    local pkg="$1" dest="$2"
    local apt="$DEPS/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/etc"
    if [ ! -s "$apt/etc/sources.list" ]; then
        {
            # one-line form
            grep -h -E '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                sed 's/^deb /deb-src /' || true
            # deb822 form: every stanza whose Types has deb, written as one-line deb-src
            for f in /etc/apt/sources.list.d/*.sources; do
                [ -f "$f" ] || continue
                awk '
                    function flush() {
                        if (types ~ /(^| )deb( |$)/ && uris != "" && enabled != "no")
                            for (i = 1; i <= nu; i++) {
                                ns = split(suites, S, " ")
                                for (j = 1; j <= ns; j++)
                                    printf "deb-src%s %s %s %s\n", opts, U[i], S[j], comps
                            }
                        types = uris = suites = comps = opts = ""; enabled = ""; nu = 0
                    }
                    /^[ \t]*#/ { next }
                    /^[ \t]*$/ { flush(); next }
                    /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
                    /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0; nu = split(uris, U, " ") }
                    /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
                    /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
                    /^Enabled:/ { sub(/^Enabled:[ \t]*/, ""); enabled = $0 }
                    /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); opts = " [signed-by=" $0 "]" }
                    END { flush() }
                ' "$f"
            done
        } >"$apt/etc/sources.list"
    fi
    local o=(-o "Dir::Etc::SourceList=$apt/etc/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
    if [ ! -e "$apt/lists/.updated" ]; then
        apt-get "${o[@]}" update -qq
        touch "$apt/lists/.updated"
    fi
    rm -rf "$dest" "$dest.dl"
    mkdir -p "$dest.dl"
    # Newest version first; an archive that lacks one version's files (a
    # mirror without the security pool's sources) falls back to the next.
    local v ok=""
    for v in $(apt-cache "${o[@]}" showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' |
        sort -u -r -V); do
        if (cd "$dest.dl" && apt-get "${o[@]}" source -qq --download-only "$pkg=$v" >/dev/null 2>&1); then
            ok=1
            break
        fi
        rm -f "$dest.dl"/*
    done
    [ -n "$ok" ] || { echo "web: cannot fetch the source package $pkg" >&2; return 1; }
    local dsc
    dsc=$(ls "$dest.dl"/*.dsc | head -1)
    dpkg-source --no-check -x "$dsc" "$dest" >/dev/null
    rm -rf "$dest.dl"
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
    web_apt_source sqlite3 "$SRC/sqlite3"
    mkdir -p "$SRC/sqlite3/bld"
    (cd "$SRC/sqlite3/bld" && ../configure --disable-tcl >"$SRC/sqlite.log" 2>&1 &&
        make -j "$(nproc)" sqlite3.c >>"$SRC/sqlite.log" 2>&1) || { tail -30 "$SRC/sqlite.log"; return 1; }
    mkdir -p "$PREFIX/sqlite"
    cp "$SRC/sqlite3/bld/sqlite3.c" "$SRC/sqlite3/bld/sqlite3.h" "$PREFIX/sqlite/"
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
