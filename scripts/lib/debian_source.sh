# Helpers for the scripts that build a library from Debian's own sources
# (the web build's libraries, the phone library's SQLite). Sourced.

# A private apt setup that fetches source packages from the same archive the
# machine's own apt sources name, without touching the system's lists.
debian_source() {
    local pkg="$1" dest apt
    # Absolute: the fetch runs in a folder of its own.
    dest=$(realpath -m "$2")
    apt=$(realpath -m "$3")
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
    [ -n "$ok" ] || { echo "cannot fetch the source package $pkg" >&2; return 1; }
    local dsc
    dsc=$(ls "$dest.dl"/*.dsc | head -1)
    dpkg-source --no-check -x "$dsc" "$dest" >/dev/null
    rm -rf "$dest.dl"
}

# SQLite's amalgamation (sqlite3.c and sqlite3.h, one C file of the whole
# library) made from Debian's source package into OUT, in WORK, with the
# private apt setup in APT.
# usage: sqlite_amalgamation OUT WORK APT
sqlite_amalgamation() {
    local out work apt="$3"
    out=$(realpath -m "$1")
    work=$(realpath -m "$2")
    debian_source sqlite3 "$work/sqlite3" "$apt"
    mkdir -p "$work/sqlite3/bld"
    (cd "$work/sqlite3/bld" && ../configure --disable-tcl >"$work/sqlite.log" 2>&1 &&
        make -j "$(nproc)" sqlite3.c >>"$work/sqlite.log" 2>&1) || { tail -30 "$work/sqlite.log"; return 1; }
    mkdir -p "$out"
    cp "$work/sqlite3/bld/sqlite3.c" "$work/sqlite3/bld/sqlite3.h" "$out/"
}
