# shellcheck shell=bash
# The "words" verb of scripts/db, sourced by it: the drug word table changed from a
# file, as the main role, in one transaction. Every fault of the file is told in the
# system's words with its line before anything is sent; a change that meets a
# workstation's save (a lock not granted in time, a deadlock, a serialisation failure)
# is tried again, saying so; anything else the server says is shown beneath the
# system's own words.
#
#   words_main DIR PORT DBNAME FILE      (YK_MAIN_PASSWORD_FILE names the password file)

WORDS_TRIES=5

# The file as rows of "line<TAB>word<TAB>initials" in COPY's text format, in $2; the
# first fault found is printed and the return is 1. Blank lines are skipped; a UTF-8
# byte-order mark at the start and carriage returns at line ends are taken off.
words_rows() { # FILE OUT
  local file=$1 out=$2 bad
  bad=$(LC_ALL=C.UTF-8 grep -n -a -v -x '.*' "$file" | head -n 1 | cut -d: -f1 || true)
  if [ -n "$bad" ]; then
    printf '词表文件第 %s 行不是 UTF-8 编码的文字(文件可能是 GBK 编码，请另存为 UTF-8)\n%s\n' "$bad" "$file" >&2
    return 1
  fi
  LC_ALL=C.UTF-8 awk -F'\t' -v file="$file" '
    NR == 1 { sub(/^\xef\xbb\xbf/, "") }
    { sub(/\r$/, "") }
    /^[ \t]*$/ { next }
    NF < 2 { printf "词表文件第 %d 行缺少制表符: 每行应为 词<制表符>首码\n%s\n", NR, $0 > "/dev/stderr"; exit 1 }
    NF > 2 { printf "词表文件第 %d 行多出一列: 每行只应有 词<制表符>首码\n%s\n", NR, $0 > "/dev/stderr"; exit 1 }
    { gsub(/\\/, "\\\\"); printf "%d\t%s\t%s\n", NR, $1, $2 }
  ' "$file" > "$out"
}

# What psql said, in the system's words: the program's own refusals as they are (the
# message and its detail), a refused login and anything else under a sentence of ours.
words_failure() { # LOG
  local log=$1 own
  own=$(sed -n 's/.*ERROR:  P0001: //p' "$log" | head -n 1)
  if [ -n "$own" ]; then
    printf '%s\n' "$own" >&2
    awk 'sub(/^DETAIL:  /, "") { on = 1; print; next } /^[A-Z]+:  / || /^psql:/ { on = 0 } on' "$log" >&2
  elif grep -q -e 'password authentication failed' -e 'no password supplied' -e 'does not exist' "$log"; then
    printf '无法以主账户登录数据库: 口令不对，或账户、数据库不存在(口令文件 %s)\n' "$YK_MAIN_PASSWORD_FILE" >&2
    sed 's/^/  /' "$log" >&2
  else
    printf '更改词表失败，词表未作改动:\n' >&2
    sed 's/^/  /' "$log" >&2
  fi
}

words_main() {
  [ $# -eq 4 ] || { sed -n '2,47p' "$0"; exit 2; }
  local dir=$1 port=$2 db=$3 file=$4 main_pw folder rc try state
  main_pw=$(password_file YK_MAIN_PASSWORD_FILE)
  if [ ! -f "$file" ] || [ ! -r "$file" ]; then printf '词表文件无法读取: %s\n' "$file" >&2; exit 2; fi
  folder=$(mktemp -d)
  words_rows "$file" "$folder/rows" || { rm -rf "$folder"; exit 2; }
  for try in $(seq 1 "$WORDS_TRIES"); do
    rc=0
    psql_main "$dir" "$port" "$db" "$main_pw" --single-transaction -v VERBOSITY=verbose \
      -c "SET client_min_messages = warning" \
      -c "CREATE TEMP TABLE yk_words (LN integer, CZ0000 text, PY0000 text)" \
      -c "\\copy yk_words FROM '${folder//\'/\'\'}/rows'" -f "$ROOT/db/admin/words.sql" 2> "$folder/log" || rc=$?
    [ $rc -eq 0 ] && { rm -rf "$folder"; return 0; }
    state=$(sed -n 's/.*ERROR:  \([0-9A-Z]\{5\}\): .*/\1/p' "$folder/log" | head -n 1)
    case $state in
      55P03|40P01|40001)
        if [ "$try" -lt "$WORDS_TRIES" ]; then
          printf '词表更改与工作站的保存相遇(%s)，未作改动；第 %d 次重试\n' "$state" "$try" >&2
          sleep 1
          continue
        fi
        printf '词表更改重试 %d 次仍与工作站的保存相遇，未作改动，请稍后再试\n' "$WORDS_TRIES" >&2 ;;
    esac
    words_failure "$folder/log"
    rm -rf "$folder"
    exit 3
  done
}
