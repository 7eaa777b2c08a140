#!/bin/bash
# Zemlyar update installer, version @VERSION@ (made by scripts/make-update; the program files follow the
# marker line at the end as a tar.gz archive).
#
#   zemlyar_@VERSION@_upd.run /srcdir="<program folder>"            install into the program folder
#   zemlyar_@VERSION@_upd.run /srcdir="<program folder>" /rollback  put back what the last update replaced
#
# It waits until no program runs from the folder, then replaces the program's files. The user's data stay as
# they are: settings (*.ini), databases (*.db), connection files, columns_*.dat, ADDR.dat, POPUL.dat, AGRO.dat,
# googleprofile.dat, usercolors.dat, and templates the user changed (the new template is put beside as
# <name>.new). Everything it replaces or adds is noted in <program folder>/.rollback first; a failure puts it
# back at once. Its report goes to <program folder>/update.log.
set -u
PRODUCT="@PRODUCT@"
VERSION="@VERSION@"

srcdir=""
rollback=0
for arg in "$@"; do
  case "$arg" in
    /srcdir=*|--srcdir=*) srcdir="${arg#*=}" ;;
    /rollback|--rollback) rollback=1 ;;
    *) echo "Невідомий параметр: $arg" >&2; exit 2 ;;
  esac
done
# The folder may come in double quotes, as on a command line.
srcdir="${srcdir#\"}"
srcdir="${srcdir%\"}"
srcdir="${srcdir%/}"
if [ -z "$srcdir" ] || [ ! -d "$srcdir" ]; then
  echo "Папку програми не знайдено: /srcdir=\"$srcdir\"" >&2
  exit 2
fi
srcdir="$(cd "$srcdir" && pwd -P)"
log="$srcdir/update.log"

say() {
  echo "$*"
  echo "$(date '+%Y-%m-%d %H:%M:%S') $*" >>"$log" 2>/dev/null
}

# One installer at a time in a folder.
exec 9>>"$srcdir/.update.lock" || { say "Не вдалося створити $srcdir/.update.lock"; exit 1; }
if ! flock -n 9; then
  say "Інша програма оновлення вже працює з цією папкою."
  exit 1
fi

# ---- wait for the program to end --------------------------------------------------------------------------
running() {
  local exe="$srcdir/$PRODUCT" p target
  for p in /proc/[0-9]*; do
    target="$(readlink "$p/exe" 2>/dev/null)" || continue
    [ "$target" = "$exe" ] && return 0
  done
  return 1
}
if running; then
  say "Очікування завершення $PRODUCT ($srcdir)..."
  while running; do sleep 1; done
fi

backup="$srcdir/.rollback"

put_file() { # source destination: copy beside, then rename over (a running reader keeps the old file)
  local tmp="$2.upd-tmp"
  mkdir -p "$(dirname "$2")" && cp -p "$1" "$tmp" && mv -f "$tmp" "$2"
}

restore() {
  [ -d "$backup/files" ] || { say "Копії для відкату немає: $backup"; return 1; }
  local rel ok=0
  if [ -f "$backup/created.list" ]; then
    while IFS= read -r rel; do
      [ -n "$rel" ] && rm -f "$srcdir/$rel"
    done <"$backup/created.list"
  fi
  while IFS= read -r -d '' f; do
    rel="${f#"$backup/files/"}"
    put_file "$f" "$srcdir/$rel" || ok=1
  done < <(find "$backup/files" -type f -print0)
  return $ok
}

if [ $rollback -eq 1 ]; then
  if restore; then
    rm -rf "$backup"
    say "Відкат виконано: повернуто версію $(cat "$srcdir/.rollback-version" 2>/dev/null || echo '?')."
    rm -f "$srcdir/.rollback-version"
    exit 0
  fi
  say "Відкат не вдався."
  exit 1
fi

# ---- unpack and check the archive ---------------------------------------------------------------------------
work="$(mktemp -d "$srcdir/.update-XXXXXX")" || { say "Не вдалося створити тимчасову папку в $srcdir"; exit 1; }
trap 'rm -rf "$work"' EXIT
line=$(awk '/^__ZEMLYAR_PAYLOAD_BELOW__$/ { print NR + 1; exit }' "$0")
if [ -z "$line" ] || ! tail -n +"$line" "$0" | tar -xzf - -C "$work"; then
  say "Файл оновлення пошкоджений: архів не розпаковується."
  exit 1
fi
if ! (cd "$work/files" && sha256sum --quiet -c ../manifest.sha256 >/dev/null 2>&1); then
  say "Файл оновлення пошкоджений: контрольні суми не збігаються."
  exit 1
fi

is_user_data() {
  local rel="$1" base
  base="$(basename "$rel")"
  shopt -s nocasematch
  case "$base" in
    *.ini|*.db|connection_db.string|connection_ref.string|columns_*.dat|ADDR.dat|POPUL.dat|AGRO.dat|googleprofile.dat|usercolors.dat)
      shopt -u nocasematch; return 0 ;;
  esac
  shopt -u nocasematch
  return 1
}

# The checksum the previous update recorded for a file (empty when none).
old_sum() {
  [ -f "$srcdir/.update-manifest" ] || return 0
  awk -v f="$1" '{ sum = $1; sub(/^[0-9a-f]+  /, ""); if ($0 == f) { print sum; exit } }' "$srcdir/.update-manifest"
}

# The installed version, read from the executable's version field (the program itself is not started).
old_version="$(grep -a -o -m1 'ZEMLYAR-VERSION:[0-9A-Za-z.-]*' "$srcdir/$PRODUCT" 2>/dev/null | head -n1 | cut -d: -f2)"
old_version="${old_version:-?}"
say "Оновлення $PRODUCT $old_version -> $VERSION у $srcdir"
rm -rf "$backup"
mkdir -p "$backup/files" || { say "Не вдалося створити $backup"; exit 1; }
: >"$backup/created.list"
[ -f "$srcdir/.update-manifest" ] && cp -p "$srcdir/.update-manifest" "$backup/files/.update-manifest"
[ -f "$srcdir/.update-manifest" ] || echo ".update-manifest" >>"$backup/created.list"
echo "$old_version" >"$srcdir/.rollback-version"

failed=0
while IFS= read -r entry; do
  sum="${entry%%  *}"
  rel="${entry#*  }"
  new="$work/files/$rel"
  dest="$srcdir/$rel"
  if [ -e "$dest" ] && is_user_data "$rel"; then
    say "Залишено дані користувача: $rel"
    continue
  fi
  target="$dest"
  if [ -e "$dest" ] && [[ "$rel" == Templ/* ]]; then
    have="$(sha256sum "$dest" | cut -d' ' -f1)"
    was="$(old_sum "$rel")"
    if [ "$have" != "$sum" ] && [ "$have" != "${was:-$sum}" ]; then
      # Changed by the user: kept; the new template goes beside it.
      target="$dest.new"
      say "Шаблон змінено користувачем, залишено: $rel (новий: $rel.new)"
    fi
  fi
  trel="${target#"$srcdir/"}"
  if [ -e "$target" ]; then
    mkdir -p "$(dirname "$backup/files/$trel")" && cp -p "$target" "$backup/files/$trel" || { failed=1; break; }
  else
    echo "$trel" >>"$backup/created.list"
  fi
  put_file "$new" "$target" || { say "Не вдалося записати $trel"; failed=1; break; }
done <"$work/manifest.sha256"

if [ $failed -eq 0 ]; then
  put_file "$work/manifest.sha256" "$srcdir/.update-manifest" || failed=1
fi
if [ $failed -ne 0 ]; then
  say "Оновлення не вдалося; повертаю попередні файли."
  restore
  exit 1
fi
say "Оновлення до версії $VERSION завершено."
exit 0
__ZEMLYAR_PAYLOAD_BELOW__
