# Sourced by scripts/test and scripts/bench: a throw-away PostgreSQL cluster on
# a free port of MEROVIN_TEST_PORTS (FIRST-LAST), stopped and removed when the
# sourcing script exits.

cluster_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A cluster already running in this environment (PGPORT) is never chosen.
free_port() {
    local p range=${MEROVIN_TEST_PORTS:-55432-55632}
    for p in $(seq "${range%-*}" "${range#*-}"); do
        [ "$p" = "${PGPORT:-}" ] && continue
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
    done
    echo "no free port for the test cluster" >&2
    return 1
}

stop_cluster() {
    "$cluster_scripts/pg_cluster" stop "$cluster" || true
    rm -rf "$cluster"
}

# Starts the cluster in a new folder /tmp/PREFIX.XXXXXX (in $cluster), exports
# its connection environment and a private XDG home inside it.
start_cluster() { # prefix
    cluster=$(mktemp -d "/tmp/$1.XXXXXX")
    chmod 755 "$cluster"
    trap stop_cluster EXIT
    eval "$("$cluster_scripts/pg_cluster" start "$cluster" "$(free_port)")"
    export XDG_DATA_HOME="$cluster/home/data" XDG_CONFIG_HOME="$cluster/home/config"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
}
