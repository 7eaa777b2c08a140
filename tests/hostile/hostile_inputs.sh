#!/usr/bin/env bash
# Hostile templates, stored texts and coordinate files, generated here: the tools that read them must end
# in time, within their memory and without a crash, refusing with a message or giving a right result; every
# document they report as written must be one LibreOffice converts.
#   hostile_inputs.sh BUILD_DIR SOURCE_DIR PYTHON
set -uo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
python="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

prog="$work/program"
mkdir -p "$prog"
for f in zemlyar-td zemlyar-ngo zemlyar-coord NGO.dat YEARS.dat YEARS_SH.dat IN4XMLSchema.xml ref.db; do
  cp "$build/program/$f" "$prog/" || { echo "missing $f in $build/program" >&2; exit 1; }
done
cp -r "$build/program/Templ" "$prog/Templ"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# run NAME SECONDS MEMORY_KB COMMAND...: the command under a time and an address-space limit; $status is
# its exit status, $peak its peak resident memory in kilobytes. A signal (crash, kill by the time limit,
# an allocation refused by the limit that ends in an abort) fails the check.
# A build with AddressSanitizer reserves terabytes of address space for its shadow memory and keeps freed
# memory in quarantine: neither the address-space limit nor the memory bounds mean anything there, only
# crashes and hangs do.
# The build says so (ZEMLYAR_SANITIZED); a program linked to the sanitizer's runtime or carrying it is one too.
sanitized="${ZEMLYAR_SANITIZED:-0}"
if ldd "$prog/zemlyar-ngo" 2>/dev/null | grep -q libasan; then sanitized=1; fi
if grep -qa __asan_init "$prog/zemlyar-ngo"; then sanitized=1; fi

run() {
  local name="$1" seconds="$2" memory="$3"
  shift 3
  [ "$sanitized" = 0 ] || memory=unlimited
  rm -f "$work/$name.time"
  (ulimit -v "$memory" && exec timeout -s KILL "$seconds" /usr/bin/time -f '%M' -o "$work/$name.time" "$@") \
    >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  peak="$(tail -1 "$work/$name.time" 2>/dev/null | tr -dc 0-9)"
  peak="${peak:-0}"
  if [ "$status" -ge 124 ]; then
    fail "$name ended with status $status (killed, crashed or out of memory)"
    sed 's/^/    /' "$work/$name.err" >&2
  fi
}
expect_refused() { # NAME TEXT: a refusal with a non-zero status that names TEXT
  [ "$status" -ne 0 ] && [ "$status" -lt 124 ] || fail "$1: status $status, a refusal expected"
  grep -qF -- "$2" "$work/$1.err" || { fail "$1: \"$2\" not said"; sed 's/^/    /' "$work/$1.err" >&2; }
}

# ---- documents
run store 120 4000000 "$prog/zemlyar-ngo" --population 800 --zone-id 123456 --agro-group 53 --jobs 1 --store -- \
  "$src/tests/data/exchange/parcel-6-vertices.xml"
[ "$status" -eq 0 ] || { fail "the plot was not stored"; sed 's/^/    /' "$work/store.err" >&2; }

section() { # FILE DEPTH TEXT_BYTES: a flat section with one paragraph nested DEPTH spans deep
  "$python" - "$1" "$2" "$3" <<'PY'
import sys
path, depth, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text><text:p>')
    f.write("<text:span>" * depth + "{КАДНОМЕР} " + "x" * size + "</text:span>" * depth)
    f.write("</text:p></office:text></office:body></office:document>\n")
PY
}
docs="$work/docs"
mkdir -p "$docs"
td() { # NAME SECTION_MASK: zemlyar-td on plot 1 into NAME.odt
  run "$1" 120 4000000 "$prog/zemlyar-td" --plot 1 --sections "$2" --out "$docs/$1.odt"
}

# Nested 100,000 deep, 2 MB of text: refused by name.
section "$prog/Templ/Розділ 8 Глибокий.odt" 100000 0
td deep "Розділ 8*"
expect_refused deep "Розділ 8 Глибокий.odt"
rm "$prog/Templ/Розділ 8 Глибокий.odt"
section "$prog/Templ/Розділ 8 Великий.odt" 1 $((2 * 1024 * 1024 + 1))
td big "Розділ 8*"
expect_refused big "понад 2 МБ тексту"
rm "$prog/Templ/Розділ 8 Великий.odt"
# Within the bounds: made.
section "$prog/Templ/Розділ 8 Вкладений.odt" 900 2000
td nested "Розділ 8*"
[ "$status" -eq 0 ] || fail "nested: status $status"
rm "$prog/Templ/Розділ 8 Вкладений.odt"

# Stored texts: 200,000 characters refused; placeholders in a value go in as they are.
db="$prog/data.db"
"$python" - "$db" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("UPDATE dilanky SET діл_має_обмеження=? WHERE id=1", ("x" * 200000,))
c.commit()
PY
td long "Розділ*"
expect_refused long "Документацію не підготовлено: дані ділянки задовгі."
"$python" - "$db" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("UPDATE dilanky SET діл_має_обмеження=?, діл_власник=? WHERE id=1",
          ("{ЧАСТИНА_НРД} " * 700, "Власник {КАДНОМЕР} та {ПЛОЩА} кінець"))
c.commit()
PY
td values "Розділ*"
[ "$status" -eq 0 ] || { fail "values: status $status"; sed 's/^/    /' "$work/values.err" >&2; }

# A valuation the indexation list cannot give: refused, nothing written.
cp "$prog/YEARS.dat" "$work/YEARS.dat"
printf '2020=1.0\r\n2021=1.1\r\n2022=1.15\r\n2023=1,051\r\n2024=1.12\r\n2025=1.08\r\n' >"$prog/YEARS.dat"
td blank "Розділ*"
expect_refused blank "оцінку ділянки не обчислено"
cp "$work/YEARS.dat" "$prog/YEARS.dat"

# Every document written is one LibreOffice converts (one start for all of them).
ready=("$docs"/*.odt)
if [ ! -e "${ready[0]}" ]; then
  fail "no document was written"
elif command -v soffice >/dev/null; then
  profile="$work/office-profile"
  timeout -s KILL 300 soffice "-env:UserInstallation=file://$profile" --headless --norestore \
    --convert-to pdf --outdir "$docs" "${ready[@]}" >"$work/office.log" 2>&1
  for d in "${ready[@]}"; do
    pdf="${d%.odt}.pdf"
    head -c 4 "$pdf" 2>/dev/null | grep -q '%PDF' || fail "LibreOffice did not convert $(basename "$d")"
  done
else
  echo "LibreOffice is not installed: the documents are not converted" >&2
fi
for f in nested values; do
  [ -f "$docs/$f.odt" ] || fail "$f.odt was not written"
done

# ---- coordinate files: GeoJSON bombs and a text file beyond the bound
geo() { # FILE SHAPE MEGABYTES
  "$python" - "$1" "$2" "$3" <<'PY'
import sys
path, shape, mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
size = mb << 20
with open(path, "w") as f:
    if shape == "empty":
        head, unit, tail = '{"type":"MultiPolygon","coordinates":[', "[],", "[]]}"
    elif shape == "ring":
        head, unit, tail = '{"type":"MultiPolygon","coordinates":[[[', "[1,2],", "[1,2]]]]}"
    elif shape == "points":
        head, unit, tail = '{"type":"MultiPoint","coordinates":[', "[1,2],", "[1,2]]}"
    elif shape == "deep":
        head, unit, tail = '{"type":"MultiPolygon","coordinates":', "[", ""
    else:
        head, unit, tail = "", "3300000.12,5500000.34\n", ""
    f.write(head + unit * ((size - len(head)) // len(unit)) + tail)
PY
}
run baseline 60 4000000 "$prog/zemlyar-coord" --from json --to xy "$src/tests/data/exchange/parcel-6-vertices.json"
base="$peak"
# The reader's bound is 10 times the file; the one ring's run also writes out its millions of nodes, which
# the tool holds as text before it writes them: 20 times for that whole run.
for shape in empty ring points deep; do
  geo "$work/$shape.geojson" "$shape" 16
  run "$shape" 120 4000000 "$prog/zemlyar-coord" --from json --to xy -o "$work/$shape.out.txt" "$work/$shape.geojson"
  size_kb=$(($(stat -c %s "$work/$shape.geojson") / 1024))
  times=10
  [ "$shape" = ring ] && times=20
  [ "$sanitized" = 1 ] || [ "$((peak - base))" -le "$((times * size_kb))" ] ||
    fail "$shape: peak $((peak - base)) KB over the start for a file of $size_kb KB (more than $times times)"
done
[ "$(grep -c . "$work/ring.out.txt" 2>/dev/null)" -gt 1000000 ] || fail "ring: the ring was not read"
expect_refused points "понад 200000 об'єктів"
expect_refused deep "завелика вкладеність"
# Beyond 64 MB (a sparse file): refused before it is read.
geo "$work/big.txt" text 1
truncate -s 65M "$work/big.txt"
run bigtext 60 4000000 "$prog/zemlyar-coord" --from xy --to xy "$work/big.txt"
expect_refused bigtext "Файл координат завеликий: найбільше 64 МБ."
truncate -s 65M "$work/empty.geojson"
run bigjson 60 4000000 "$prog/zemlyar-coord" --from json --to xy "$work/empty.geojson"
expect_refused bigjson "завеликий: найбільше 64 МБ"

[ "$failures" -eq 0 ] || exit 1
echo "hostile inputs: every tool ended, within its memory, refusing or right"
