#!/usr/bin/env bash
# Makes the store fuzzer's seeds in fuzz/corpus/pref_store: small save files (512-byte
# pages, so that each fits the fuzzer's input size) holding rows of every kind the store
# reads, in the schema it writes, an earlier one, a newer one, and damaged ones.
# Needs the sqlite3 command-line program.
set -euo pipefail
cd "$(dirname "$0")/corpus/pref_store"
schema="PRAGMA page_size=512;
CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER,
  fvalue, svalue TEXT) WITHOUT ROWID;
CREATE TABLE prefs_log (id INTEGER PRIMARY KEY CHECK (id = 1), seq INTEGER NOT NULL);
INSERT INTO prefs_log VALUES (1, 7);"
rows="INSERT INTO prefs VALUES ('coins', 1, 4321, NULL, NULL), ('volume', 2, NULL, 0.5, NULL),
  ('name', 3, NULL, NULL, 'Kestrel'), ('nan', 2, NULL, NULL, NULL),
  ('minus zero', 2, NULL, -0.0, NULL), ('Mission5', 3, NULL, NULL, 'locked'),
  ('Kestrelrow:Bool:L:IsAlphabetPick', 1, 3, NULL, NULL);"
odd="INSERT INTO prefs VALUES ('wide', 1, 9000000000, NULL, NULL), ('text int', 1, 'x', NULL, NULL),
  ('huge', 2, NULL, 1e300, NULL), ('blob', 3, NULL, NULL, x'00ff'), ('later', 9, 1, 2, '3'),
  ('inf', 2, NULL, 9e999, NULL), ('', 3, NULL, NULL, '');"
make() {  # NAME SQL
  rm -f "$1"
  sqlite3 "$1" "$2"
  echo "$1: $(stat -c %s "$1") bytes"
}
make rows "$schema $rows PRAGMA user_version=1;"
make odd-values "$schema $odd PRAGMA user_version=1;"
make first-schema "$schema $rows"
make newer "$schema $rows PRAGMA user_version=2;"
make log-renamed "$schema $rows ALTER TABLE prefs_log RENAME COLUMN seq TO was; PRAGMA user_version=1;"
make wal "$schema $rows PRAGMA user_version=1; PRAGMA journal_mode=WAL;"
many="$schema"
for i in $(seq 1 40); do many+=" INSERT INTO prefs VALUES ('IsAlphabetPick$i', 1, $((i % 2)), NULL, NULL);"; done
make many-rows "$many PRAGMA user_version=1;"
