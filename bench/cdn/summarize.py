#!/usr/bin/env python3
"""Figures of bench/cdn/cdn_bench.sh from what one run left in its folder.

    summarize.py half-p50 RUN_DIR                 half the median client time, in seconds
    summarize.py report RUNS_DIR UPDATE_BYTES EDGES
    summarize.py plot RUNS_DIR OUT.png            clients completed over time (gnuplot)

A run folder holds results/<i> (one line of cdn_update_client each), t0 (launch, ms since 1970),
kill (when edge 1 was killed, if it was), access.log (the origin's lines written during the run)
and edge<K>-before / edge<K>-after (deploy/cdn-stack stats)."""
import math
import os
import subprocess
import sys


def clients(run):
    out = []
    folder = os.path.join(run, "results")
    for name in sorted(os.listdir(folder), key=int):
        with open(os.path.join(folder, name)) as f:
            line = f.read().strip()
        fields = dict(part.split("=", 1) for part in line.split(" error=")[0].split() if "=" in part)
        ok = fields.get("result") == "ok"
        out.append({
            "ok": ok,
            "version": fields.get("version", "-"),
            "start": int(fields.get("start_ms", 0)),
            "end": int(fields.get("end_ms", 0)),
            "error": line.split(" error=", 1)[1] if " error=" in line else "no result line",
        })
    return out


def percentile(values, share):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(share * len(ordered)) - 1)] if ordered else 0.0


def read_number(path):
    with open(path) as f:
        return int(f.read().strip())


def counters(path):
    with open(path) as f:
        return {k: int(v) for k, v in (part.split("=") for part in f.read().split())}


def origin_traffic(run):
    requests = 0
    sent = 0
    with open(os.path.join(run, "access.log")) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 6 and fields[1] != "-":  # asked by an edge
                requests += 1
                sent += int(fields[5])
    return requests, sent


def half_p50(run):
    times = [(c["end"] - c["start"]) / 1000 for c in clients(run) if c["ok"]]
    print(f"{percentile(times, 0.5) / 2:.2f}")


def report(runs, update_bytes, edges):
    mib = 1 << 20
    for name in ("all-up", "edge-killed"):
        run = os.path.join(runs, name)
        results = clients(run)
        done = [c for c in results if c["ok"]]
        times = [(c["end"] - c["start"]) / 1000 for c in done]
        p50, p99 = percentile(times, 0.5), percentile(times, 0.99)
        requests, sent = origin_traffic(run)
        expected = update_bytes * edges
        print(f"-- {name}")
        if os.path.exists(os.path.join(run, "kill")):
            killed = (read_number(os.path.join(run, "kill")) - read_number(os.path.join(run, "t0"))) / 1000
            print(f"edge 1 killed {killed:.2f} s after the launch")
        print(f"clients: {len(done)} completed, {len(results) - len(done)} failed"
              f" (versions: {', '.join(sorted({c['version'] for c in done})) or '-'})")
        for c in [c for c in results if not c["ok"]][:5]:
            print(f"  failed: {c['error']}")
        ratio = p99 / p50 if p50 else float("inf")
        print(f"client update time: p50 {p50:.2f} s, p99 {p99:.2f} s (p99/p50 {ratio:.2f}, goal <= 2)")
        print(f"origin: {requests} requests from edges, {sent / mib:.1f} MiB sent;"
              f" update {update_bytes / mib:.1f} MiB x {edges} edges = {expected / mib:.1f} MiB"
              f" (ratio {sent / expected:.3f}, goal <= 1.1)")
        for k in range(1, edges + 1):
            before_path = os.path.join(run, f"edge{k}-before")
            after_path = os.path.join(run, f"edge{k}-after")
            if not os.path.exists(after_path):
                continue
            before, after = counters(before_path), counters(after_path)
            hit, miss = after["hit"] - before["hit"], after["miss"] - before["miss"]
            passed = after["pass"] - before["pass"]
            share = hit / (hit + miss) if hit + miss else 0.0
            until = " (until it was killed)" if name == "edge-killed" and k == 1 else ""
            print(f"edge {k}: hit ratio {share:.3f} ({hit} hits, {miss} misses; {passed} version requests passed){until}")


def plot(runs, out):
    data = os.path.join(runs, "completed.dat")
    kill_at = None
    with open(data, "w") as f:
        for index, name in enumerate(("all-up", "edge-killed")):
            run = os.path.join(runs, name)
            t0 = read_number(os.path.join(run, "t0"))
            ends = sorted((c["end"] - t0) / 1000 for c in clients(run) if c["ok"])
            f.write(f'# {name}\n0 0\n')
            for count, end in enumerate(ends, 1):
                f.write(f"{end:.3f} {count}\n")
            f.write("\n\n" if index == 0 else "\n")
            if os.path.exists(os.path.join(run, "kill")):
                kill_at = (read_number(os.path.join(run, "kill")) - t0) / 1000
    script = [
        "set terminal pngcairo size 900,520 font 'sans,11'" if has_cairo() else "set terminal png size 900,520",
        f"set output '{out}'",
        "set title 'Update clients completed over time'",
        "set xlabel 'seconds since all clients were launched'",
        "set ylabel 'clients completed'",
        "set key left center",
        "set grid",
    ]
    if kill_at is not None:
        script.append(f"set arrow from {kill_at:.3f}, graph 0 to {kill_at:.3f}, graph 1 nohead dt 2 lw 2 lc rgb 'red'")
        script.append(f"set label 'edge 1 killed' at {kill_at:.3f}, graph 0.5 offset 1,0 textcolor rgb 'red'")
    script.append(f"plot '{data}' index 0 with steps lw 2 title 'all edges up', "
                  f"'{data}' index 1 with steps lw 2 title 'edge 1 killed halfway'")
    subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True, check=True)


def has_cairo():
    probe = subprocess.run(["gnuplot", "-e", "set terminal"], capture_output=True, text=True)
    return "pngcairo" in probe.stdout + probe.stderr


def main(argv):
    if len(argv) >= 3 and argv[1] == "half-p50":
        half_p50(argv[2])
    elif len(argv) >= 5 and argv[1] == "report":
        report(argv[2], int(argv[3]), int(argv[4]))
    elif len(argv) >= 4 and argv[1] == "plot":
        plot(argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
