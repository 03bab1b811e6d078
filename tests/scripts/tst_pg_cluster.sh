#!/usr/bin/env bash
# A new cluster of scripts/pg_cluster keeps its secrets to itself: the role's
# password and the first user's digest never show on a command line while the
# cluster is made, the server's private key exists only in the data folder, and
# the server's account cannot replace the files beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)

. "$here/scripts/cluster.sh"
port=$(free_port)

dir=$(mktemp -d /tmp/merovin-pgc.XXXXXX)
chmod 755 "$dir"
seen="$dir.exec"
cleanup() {
    "$here/scripts/pg_cluster" stop "$dir" || true
    rm -rf "$dir" "$seen"
}
trap cleanup EXIT

# Every command run while the cluster is made, with its whole command line.
# The tracer follows the server too and stays for it, so once the script is
# done it is killed, which leaves the server running untraced.
strace -f -qq -v -s 65536 --seccomp-bpf -e trace=execve -o "$seen" \
    bash -c '"$0" start "$1" "$2" >/dev/null; echo $? >"$1/.started"' \
    "$here/scripts/pg_cluster" "$dir" "$port" &
tracer=$!
for _ in $(seq 600); do
    [ -f "$dir/.started" ] && break
    sleep 0.5
done
kill -KILL "$tracer" 2>/dev/null || true
wait "$tracer" 2>/dev/null || true
[ "$(cat "$dir/.started" 2>/dev/null)" = 0 ] || { echo "FAIL: the cluster did not start"; exit 1; }
rm -f "$dir/.started"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

password=$(head -n1 "$dir/pgpass" | cut -d: -f5)
[ ${#password} -ge 16 ] || fail "no password in pgpass"
grep -q 'execve(".*/initdb"' "$seen" || fail "the commands were not traced"
! grep -qF -- "$password" "$seen" || fail "the role's password was on a command line"
digest=$(PGPASSFILE="$dir/pgpass" psql -X -A -t -h "$dir/socket" -p "$port" -U Merovin_User \
    -d Merovin -c "SELECT password FROM benutzer WHERE benutzername = 'admin'")
[ ${#digest} = 32 ] || fail "the first user has no digest"
! grep -qF -- "$digest" "$seen" || fail "the first user's digest was on a command line"

keys=$(find "$dir" -path "$dir/data" -prune -o -type f -exec grep -l -- "PRIVATE KEY" {} + || true)
[ -z "$keys" ] || fail "private key outside the data folder: $keys"
[ -f "$dir/data/server.key" ] || fail "the server has no key"
[ "$(stat -c %a "$dir/data/server.key")" = 600 ] || fail "the server's key is readable by others"

server=$(stat -c %U "$dir/data")
for f in "$dir" "$dir/pgpass" "$dir/Merovin.conf" "$dir/root.crt"; do
    [ "$(stat -c %U "$f")" = "$(id -un)" ] || fail "$f belongs to $(stat -c %U "$f")"
done
if [ "$server" != "$(id -un)" ]; then
    runuser -u "$server" -- test -w "$dir" && fail "the server's account may write in $dir"
    runuser -u "$server" -- test -w "$dir/pgpass" && fail "the server's account may write pgpass"
fi
exit $failed
