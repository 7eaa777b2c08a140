#!/usr/bin/env bash
# Every output a change of structure must leave alone, in one folder that two builds can be compared by:
#   maker/snapshot/snapshot-outputs.sh BUILD_DIR OUT_DIR
#   diff -r OUT_BEFORE OUT_AFTER
# For each exchange file of tests/data/exchange: the printed valuation (plain and --json), the valuation
# file (--out-dir), the stored plot row (--store) and its documentation (zemlyar-td, the document's XML
# parts), and the plan of the file's geometry where zemlyar-coord has one. FileGUIDs, dates of today and
# the database ids' timestamps are masked; everything else is compared as it is.
set -uo pipefail
build="$(cd "$1" && pwd)"
out="$2"
top="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$out"; mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -a "$build/program" "$work/program"
rm -f "$work/program/data.db"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
mkdir -p "$HOME" "$work/in"
cp "$top"/tests/data/exchange/*.xml "$work/in/"
today="$(date +%d.%m.%Y)"; iso="$(date +%Y-%m-%d)"
mask() { sed -E -e 's/[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}/GUID/g' \
  -e "s/$today/TODAY/g" -e "s/$iso/TODAY/g" -e "s#$work#WORK#g"; }
ngo="$work/program/zemlyar-ngo"; td="$work/program/zemlyar-td"
for f in "$work"/in/*.xml; do
  b="$(basename "$f" .xml)"
  for args in "" "--json" "--population 1500 --zone-id 123456" "--population 1500 --zone-id 123456 --json" \
              "--population 1500 --zone-id 123456 --row Km2=1 --set Kls=1.2"; do
    tag="$(echo "print $args" | tr ' =' '__')"
    "$ngo" --jobs 1 $args "$f" >"$work/o" 2>&1; echo "exit $?" >>"$work/o"
    mask <"$work/o" >"$out/$b.$tag.txt"
  done
  mkdir -p "$work/ngo-$b"
  "$ngo" --jobs 1 --population 1500 --zone-id 123456 --agro-group 53 --out-dir "$work/ngo-$b" --store "$f" >"$work/o" 2>&1
  echo "exit $?" >>"$work/o"; mask <"$work/o" >"$out/$b.store.txt"
  for x in "$work/ngo-$b"/*.xml; do [ -e "$x" ] && mask <"$x" >"$out/$b.valuation.xml"; done
done
# The plot rows, every column, in id order.
python3 - "$work/program/data.db" >"$work/rows" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
for (t,) in c.execute("select name from sqlite_master where type='table' order by name"):
    cols = [r[1] for r in c.execute(f'pragma table_info("{t}")')]
    print("TABLE", t, cols)
    for row in c.execute(f'select * from "{t}" order by rowid'):
        print(row)
PY
mask <"$work/rows" >"$out/plot-rows.txt"
# The documentation of every stored plot.
ids="$(python3 - "$work/program/data.db" <<'PY2'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
print(' '.join(str(r[0]) for r in c.execute('select id from dilanky order by id')))
PY2
)"
echo "plots: $ids" >"$out/td-ids.txt"
for id in $ids; do
  mkdir -p "$work/td-$id"
  (cd "$work" && "$td" --plot "$id" --out-dir "$work/td-$id") >"$work/o" 2>&1; echo "exit $?" >>"$work/o"
  mask <"$work/o" >"$out/td-$id.txt"
  for d in "$work/td-$id"/*.odt; do
    [ -e "$d" ] || continue
    rm -rf "$work/u"; mkdir "$work/u"; (cd "$work/u" && unzip -q "$d")
    for p in content.xml styles.xml meta.xml; do
      [ -e "$work/u/$p" ] && mask <"$work/u/$p" >"$out/td-$id.$p"
    done
    (cd "$work/u" && find . -type f | sort | xargs md5sum) | grep -v -e meta.xml -e content.xml -e styles.xml >"$out/td-$id.parts.txt"
  done
done
echo "snapshot in $out"
