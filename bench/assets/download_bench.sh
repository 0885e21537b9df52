#!/usr/bin/env bash
# Downloader speed and memory against nginx on loopback, all in one run:
#   1. 2,000 files of 64 KiB and 200 files of 1 MiB: our downloader (8 at once, hashing and
#      committing atomically) against `curl --parallel --parallel-max 8` writing the same files.
#   2. one 256 MiB file: peak resident memory of the downloading process.
# Usage: bench/assets/download_bench.sh <build-dir> [work-dir]
# Prints the times, the ratios (ours / curl; goal 0.6, limit 1.0), the CPU time of both (all
# threads, user and system) and its ratio, and the peak memory (limit 32 MiB).
set -euo pipefail

build=${1:?usage: download_bench.sh <build-dir> [work-dir]}
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/tarmac-dlbench-XXXXXX")
gameres=$build/apps/gameres/gameres
bench=$build/bench/assets/assets_download_bench
nginx_pid=
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/keys" "$work/art/small" "$work/art/medium" "$work/bigart" "$work/nginx/logs"
"$gameres" keygen --out "$work/keys" >/dev/null
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
for i in range(2000):
    with open(f"{work}/art/small/{i:04d}.bin", "wb") as f: f.write(os.urandom(64 * 1024))
for i in range(200):
    with open(f"{work}/art/medium/{i:03d}.bin", "wb") as f: f.write(os.urandom(1024 * 1024))
with open(f"{work}/bigart/huge.bin", "wb") as f:
    for _ in range(256): f.write(os.urandom(1024 * 1024))
PY
"$gameres" build "$work/art" --out "$work/cdn" --version bench1 --key "$work/keys/gameres.key" >/dev/null
"$gameres" build "$work/bigart" --out "$work/bigcdn" --version big1 --key "$work/keys/gameres.key" >/dev/null
for sa in sa bigsa; do
    mkdir -p "$work/$sa/GameRes" && cp "$work/keys/gameres.pub" "$work/$sa/GameRes/GameRes.pub"
done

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
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/cdn/GameRes.version" >/dev/null && break; sleep 0.05; done
base=http://127.0.0.1:$port

# Reference: curl, 8 transfers at once, the same files to disk.
mkdir -p "$work/curlout"
python3 - "$work" "$base" > "$work/curl.cfg" <<'PY'
import json, sys
work, base = sys.argv[1], sys.argv[2]
manifest = json.load(open(f"{work}/cdn/bench1/GameRes.manifest.json"))
for a in manifest["assets"]:
    print(f'url = "{base}/cdn/bench1/{a["file"]}"\noutput = "{work}/curlout/{a["file"]}"')
PY
sync
now() { date +%s.%N; }
# curl's CPU time (user and system) from the kernel's accounting of the finished child.
t0=$(now)
curl_cpu=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f" % (r.ru_utime + r.ru_stime))' curl -s --no-progress-meter --parallel --parallel-max 8 -K "$work/curl.cfg")
t1=$(now)
curl_s=$(echo "$t1 - $t0" | bc -l)
rm -rf "$work/curlout"; sync

run_ours() {  # $1: data folder, $2: sync or empty
    "$bench" "$work/sa" "$work/$1" "$base/cdn" 8 ${2:-}
}
ours=$(run_ours data1)
ours_s=$(echo "$ours" | sed -n 's/^seconds=\([0-9.]*\).*/\1/p')
ours_cpu=$(echo "$ours" | sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p')
sync
ours_sync=$(run_ours data2 sync)
ours_sync_s=$(echo "$ours_sync" | sed -n 's/^seconds=\([0-9.]*\).*/\1/p')
ours_sync_cpu=$(echo "$ours_sync" | sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p')

big=$("$bench" "$work/bigsa" "$work/bigdata" "$base/bigcdn" 8)
big_rss=$(echo "$big" | sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p')

printf 'files: 2,000 x 64 KiB + 200 x 1 MiB (328 MiB), 8 at once, nginx on loopback\n'
printf '  curl --parallel-max 8 (reference): %.3f s\n' "$curl_s"
printf '  ours (default settings):           %.3f s   ratio %.2f (goal 0.6, limit 1.0)\n' "$ours_s" "$(echo "$ours_s / $curl_s" | bc -l)"
printf '  ours, syncWrites on (flushed):     %.3f s   ratio %.2f\n' "$ours_sync_s" "$(echo "$ours_sync_s / $curl_s" | bc -l)"
printf 'CPU time (all threads, user + system):\n'
printf '  curl (reference):                  %.3f s\n' "$curl_cpu"
printf '  ours (default settings):           %.3f s   ratio %.2f (goal 1.0)\n' "$ours_cpu" "$(echo "$ours_cpu / $curl_cpu" | bc -l)"
printf '  ours, syncWrites on (flushed):     %.3f s   ratio %.2f\n' "$ours_sync_cpu" "$(echo "$ours_sync_cpu / $curl_cpu" | bc -l)"
printf 'one 256 MiB file: peak resident memory %.1f MiB (limit 32 MiB)\n' "$(echo "$big_rss / 1024" | bc -l)"
