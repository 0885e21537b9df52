#!/usr/bin/env bash
# Many players updating at once through a real CDN on this machine: an nginx origin and Varnish
# edges (deploy/cdn-stack, 127.0.0.10 and up), versions v1 and v2 published with `gameres
# publish`, and M update clients (tests/cdn's cdn_update_client: the real package manager, one
# process and data folder each, v1 built in, the edges as CDN roots in the launch file, the first
# root rotating from player to player) run twice:
#   1. all edges up;
#   2. cold edges again, and edge 1 killed (SIGKILL) halfway through a typical client's update.
# Reports clients completed and failed, client update time p50/p99, origin requests and bytes
# (the origin's access log) against update size x edges, each edge's hit ratio (its own
# counters), and draws clients completed over time with the kill marked.
#
#   bench/cdn/cdn_bench.sh <build-dir> [--clients 200] [--edges 2] [--update-mib 50]
#                          [--work DIR] [--plot FILE.png]
#
# Goals (reported, not enforced): origin bytes within 1.1x of update size x edges, no failed
# client, p99 within 2x of p50; with the edge killed, no failed client. Needs about
# clients x update size of free disk while the clients run (each removes its data when done).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: cdn_bench.sh <build-dir> [options]}" && pwd)
shift
clients=200 edges=2 update_mib=50 work_parent=${TMPDIR:-/tmp} plot=""
while (($#)); do
    case $1 in
        --clients) clients=$2; shift ;;
        --edges) edges=$2; shift ;;
        --update-mib) update_mib=$2; shift ;;
        --work) work_parent=$2; shift ;;
        --plot) plot=$2; shift ;;
        *) echo "cdn_bench: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
gameres=$build/apps/gameres/gameres
client=$build/tests/cdn/cdn_update_client
stack=$repo/deploy/cdn-stack
[[ -x $gameres && -x $client ]] || { echo "cdn_bench: build gameres and cdn_update_client first" >&2; exit 2; }

mkdir -p "$work_parent"
work=$(mktemp -d "$work_parent/tarmac-cdnbench-XXXXXX")
cleanup() {
    "$stack" down "$work/state" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh publishing account for this run only; the password never touches a file.
export TARMAC_PUBLISH_USER=bench
TARMAC_PUBLISH_PASSWORD=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
export TARMAC_PUBLISH_PASSWORD

echo "== package: v1, then v2 replacing $update_mib MiB"
python3 - "$work" "$update_mib" <<'PY'
import os, sys
work, mib = sys.argv[1], int(sys.argv[2])
for version in ("v1", "v2"):
    os.makedirs(f"{work}/art-{version}/big", exist_ok=True)
    os.makedirs(f"{work}/art-{version}/small", exist_ok=True)
    for i in range(mib):  # changed: 1 MiB each
        with open(f"{work}/art-{version}/big/{i:03d}.bin", "wb") as f: f.write(os.urandom(1 << 20))
for i in range(20):       # unchanged between the versions
    data = os.urandom(4096)
    for version in ("v1", "v2"):
        with open(f"{work}/art-{version}/small/{i:02d}.bin", "wb") as f: f.write(data)
PY
"$gameres" keygen --out "$work/keys" >/dev/null
"$gameres" build "$work/art-v1" --out "$work/cdn" --version v1 --key "$work/keys/gameres.key" >/dev/null
mkdir -p "$work/app"
"$gameres" install "$work/cdn" --streaming-assets "$work/app" --pub "$work/keys/gameres.pub" --version v1 >/dev/null

start_stack() {
    "$stack" up "$work/state" --root "$work/origin" --edges "$edges" --edge-memory 1g --workers 4 >/dev/null
    # shellcheck disable=SC1091
    source "$work/state/stack.env"
}
start_stack
"$gameres" publish "$work/cdn" "$ORIGIN_URL" --pub "$work/keys/gameres.pub" | tail -n 1
"$gameres" build "$work/art-v2" --out "$work/cdn" --version v2 --key "$work/keys/gameres.key" >/dev/null
"$gameres" publish "$work/cdn" "$ORIGIN_URL" --pub "$work/keys/gameres.pub" | tail -n 1
update_bytes=$(python3 -c 'import json,sys
v1={a["sha256"] for a in json.load(open(sys.argv[1]))["assets"]}
print(sum(a["size"] for a in json.load(open(sys.argv[2]))["assets"] if a["sha256"] not in v1))' \
    "$work/cdn/v1/GameRes.manifest.json" "$work/cdn/v2/GameRes.manifest.json")

# One app folder per first root: the built-in v1 shared (hard links), the launch file rotated.
make_apps() {
    read -r -a urls <<<"$EDGE_URLS"
    for ((k = 0; k < edges; k++)); do
        rm -rf "$work/app-$k"
        cp -al "$work/app" "$work/app-$k"
        mkdir -p "$work/app-$k/GameConfig"
        local list=""
        for ((j = 0; j < edges; j++)); do
            list+="${list:+, }\"${urls[$(((k + j) % edges))]}\""
        done
        echo "{\"cdnUrls\": [$list]}" > "$work/app-$k/GameConfig/ResourceServerConfig.json"
    done
}

# run_clients NAME [KILL_AFTER_SECONDS]: every client at once; with a kill time, edge 1 dies then.
run_clients() {
    local name=$1 kill_after=${2:-}
    local dir=$work/runs/$name
    mkdir -p "$dir/results" "$dir/data"
    wc -l < "$ORIGIN_ACCESS_LOG" > "$dir/log-start"
    for ((k = 1; k <= edges; k++)); do "$stack" stats "$work/state" "$k" > "$dir/edge$k-before"; done
    date +%s%3N > "$dir/t0"
    local pids=()
    for ((i = 0; i < clients; i++)); do
        (
            "$client" --app "$work/app-$((i % edges))" --data "$dir/data/$i" --concurrency 8 --retries 3 \
                > "$dir/results/$i" 2>/dev/null || true
            rm -rf "$dir/data/$i"
        ) &
        pids+=($!)
    done
    if [[ -n $kill_after ]]; then
        # Counted from the launch, not from the end of the loop that starts the clients.
        sleep "$(python3 -c 'import sys,time; print(max(0, int(sys.argv[1]) / 1000 + float(sys.argv[2]) - time.time()))' \
            "$(cat "$dir/t0")" "$kill_after")"
        "$stack" stats "$work/state" 1 > "$dir/edge1-after"
        date +%s%3N > "$dir/kill"
        "$stack" kill-edge "$work/state" 1
    fi
    wait "${pids[@]}"
    for ((k = 1; k <= edges; k++)); do
        [[ -n $kill_after && $k == 1 ]] && continue
        "$stack" stats "$work/state" "$k" > "$dir/edge$k-after"
    done
    tail -n +"$(($(cat "$dir/log-start") + 1))" "$ORIGIN_ACCESS_LOG" > "$dir/access.log"
}

echo "== run 1: $clients clients, $edges edges"
make_apps
run_clients all-up
half=$(python3 "$here/summarize.py" half-p50 "$work/runs/all-up")

echo "== run 2: cold edges, edge 1 killed after ${half}s"
"$stack" down "$work/state" >/dev/null
start_stack
make_apps
run_clients edge-killed "$half"

python3 "$here/summarize.py" report "$work/runs" "$update_bytes" "$edges"
if [[ -n $plot ]]; then
    python3 "$here/summarize.py" plot "$work/runs" "$plot"
    echo "plot: $plot"
fi
