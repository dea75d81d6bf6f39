#!/usr/bin/env bash
# The layers of design.md by what their sources include: engine (the standard
# library, SQLite) < game < scene < app; platform (engine, SDL2, GL, JNI) < app.
# The build enforces the same through each layer's include root; this names
# the file and line.
set -u
root="$1"
bad=$(grep -rnE '#include\s*[<"](SDL|GLES|EGL|GL/|sqlite3|jni\.h)' "$root/game" "$root/scene" 2>/dev/null)
bad+=$(grep -rnE '#include\s*[<"](SDL|GLES|EGL|GL/|jni\.h)' "$root/engine" 2>/dev/null)
bad+=$(grep -rnE '#include\s*[<"](game|scene|platform|app)/' "$root/engine" 2>/dev/null)
bad+=$(grep -rnE '#include\s*[<"](scene|platform|app)/' "$root/game" 2>/dev/null)
bad+=$(grep -rnE '#include\s*[<"](platform|app)/' "$root/scene" 2>/dev/null)
bad+=$(grep -rnE '#include\s*[<"](game|scene|app)/' "$root/platform" 2>/dev/null)
# The front ends reach the game through the scene and the engine's events;
# only the scenario driver's dump reads the game's own state.
bad+=$(grep -nE '#include\s*[<"]game/' "$root"/app/*.cpp "$root"/app/*.h 2>/dev/null |
  grep -v '/app/SimDump\.cpp:')
if [ -n "$bad" ]; then
  echo "layer rule broken:"; echo "$bad"; exit 1
fi
echo "layers clean"
