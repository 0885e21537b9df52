#!/usr/bin/env bash
# Downloader speed, CPU time and memory against nginx on loopback, every figure against curl
# measured in the same run (the runs alternate between curl and ours; medians of RUNS, default 5):
#   small64   2,000 files of 64 KiB           wall and CPU time: goal wall <= 0.5, CPU <= 1.0
#   small16   10,000 files of 16 KiB          the same goals
#   small16k  1,000 files of 16 KiB           time per file beside small16's: grows linearly
#   mixed     2,000 x 64 KiB + 200 x 1 MiB    with and without syncWrites: limit 1.0, goal 0.6
#   big       one 256 MiB file                wall: goal <= 0.9; peak resident memory <= 32 MiB
# Ours: 8 workers, hashing and committing atomically. curl: `curl --parallel --parallel-max 8`
# writing the same files (for the single file, one plain transfer). Our CPU time is that of the
# download (every thread), curl's that of its whole process (start-up included).
# Usage: bench/assets/download_bench.sh <build-dir> [work-dir]     (RUNS=n to change the count)
set -euo pipefail

build=${1:?usage: download_bench.sh <build-dir> [work-dir]}
runs=${RUNS:-5}
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/tarmac-dlbench-XXXXXX")
gameres=$build/apps/gameres/gameres
bench=$build/bench/assets/assets_download_bench
nginx_pid=
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

sets="small64 small16 small16k mixed big"
mkdir -p "$work/keys" "$work/nginx/logs"
"$gameres" keygen --out "$work/keys" >/dev/null
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
def files(folder, count, size):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        with open(f"{folder}/{i:05d}.bin", "wb") as f: f.write(os.urandom(size))
files(f"{work}/art/small64", 2000, 64 * 1024)
files(f"{work}/art/small16", 10000, 16 * 1024)
files(f"{work}/art/small16k", 1000, 16 * 1024)
files(f"{work}/art/mixed/small", 2000, 64 * 1024)
files(f"{work}/art/mixed/medium", 200, 1024 * 1024)
os.makedirs(f"{work}/art/big", exist_ok=True)
with open(f"{work}/art/big/huge.bin", "wb") as f:
    for _ in range(256): f.write(os.urandom(1024 * 1024))
PY
for set in $sets; do
    # Its progress lines go to the log; shown only when the build fails.
    "$gameres" build "$work/art/$set" --out "$work/cdn/$set" --version v1 --key "$work/keys/gameres.key" \
        >/dev/null 2>"$work/build.log" || { cat "$work/build.log" >&2; exit 1; }
    mkdir -p "$work/sa/$set/GameRes" && cp "$work/keys/gameres.pub" "$work/sa/$set/GameRes/GameRes.pub"
done
rm -rf "$work/art"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
user_line=; [ "$(id -u)" = 0 ] && user_line="user root;"
cat > "$work/nginx/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes 4;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off; sendfile on; tcp_nopush on; keepalive_requests 100000;
  client_body_temp_path $work/nginx/body; proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fcgi; uwsgi_temp_path $work/nginx/uwsgi; scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$port; location / { root $work; } }
}
CONF
/usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/cdn/big/GameRes.version" >/dev/null && break; sleep 0.05; done
base=http://127.0.0.1:$port

for set in $sets; do
    python3 - "$work" "$base" "$set" > "$work/curl-$set.cfg" <<'PY'
import json, sys
work, base, name = sys.argv[1:4]
manifest = json.load(open(f"{work}/cdn/{name}/v1/GameRes.manifest.json"))
for a in manifest["assets"]:
    print(f'url = "{base}/cdn/{name}/v1/{a["file"]}"\noutput = "{work}/curlout/{a["file"]}"')
PY
done

now() { date +%s.%N; }
results=$work/results.txt
: > "$results"
# curl_run <set>: one curl run of the set; appends "<set> curl <wall> <cpu>".
curl_run() {
    mkdir -p "$work/curlout"
    local parallel="--parallel --parallel-max 8"
    [ "$1" = big ] && parallel=
    local t0 t1
    t0=$(now)
    /usr/bin/time -f '%U %S' -o "$work/time.txt" curl -s --no-progress-meter $parallel -K "$work/curl-$1.cfg"
    t1=$(now)
    echo "$1 curl $(echo "$t1 - $t0" | bc -l) $(awk '{print $1 + $2}' "$work/time.txt")" >> "$results"
    rm -rf "$work/curlout"
}
# ours_run <set> <label> [sync]: one run of ours; appends "<set> <label> <wall> <cpu> <peak KiB>".
ours_run() {
    local out
    out=$("$bench" "$work/sa/$1" "$work/data" "$base/cdn/$1" 8 ${3:-})
    echo "$1 $2 $(echo "$out" | sed -n 's/.*seconds=\([0-9.]*\) cpu_seconds=\([0-9.]*\) peak_rss_kib=\([0-9]*\).*/\1 \2 \3/p')" >> "$results"
    rm -rf "$work/data"
}

for run in $(seq "$runs"); do
    for set in $sets; do
        sync; curl_run "$set"
        sync; ours_run "$set" ours
        if [ "$set" = mixed ]; then sync; ours_run "$set" ours_sync sync; fi
    done
done

python3 - "$results" "$runs" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def median(set_, who, column):
    return statistics.median(float(r[column]) for r in rows if r[0] == set_ and r[1] == who)
print(f"medians of {sys.argv[2]} runs, nginx on loopback, 8 at once; ratios are ours / curl")
titles = {"small64": "2,000 x 64 KiB", "small16": "10,000 x 16 KiB", "small16k": "1,000 x 16 KiB",
          "mixed": "2,000 x 64 KiB + 200 x 1 MiB", "big": "one 256 MiB file"}
counts = {"small64": 2000, "small16": 10000, "small16k": 1000, "mixed": 2200, "big": 1}
for set_, title in titles.items():
    cw, cc = median(set_, "curl", 2), median(set_, "curl", 3)
    ow, oc = median(set_, "ours", 2), median(set_, "ours", 3)
    print(f"{title}:")
    print(f"  curl (reference): wall {cw:.3f} s, CPU {cc:.3f} s")
    print(f"  ours:             wall {ow:.3f} s, CPU {oc:.3f} s   wall ratio {ow / cw:.2f}, CPU ratio {oc / cc:.2f}"
          f"   ({ow / counts[set_] * 1e6:.0f} us wall, {oc / counts[set_] * 1e6:.0f} us CPU a file)")
    if set_ == "mixed":
        sw, sc = median(set_, "ours_sync", 2), median(set_, "ours_sync", 3)
        print(f"  ours, syncWrites: wall {sw:.3f} s, CPU {sc:.3f} s   wall ratio {sw / cw:.2f}, CPU ratio {sc / cc:.2f}")
    if set_ == "big":
        print(f"  peak resident memory {median(set_, 'ours', 4) / 1024:.1f} MiB (limit 32 MiB)")
print("goals: small files wall <= 0.5 and CPU <= 1.0; mixed wall <= 1.0 (goal 0.6); one 256 MiB file wall <= 0.9")
PY
