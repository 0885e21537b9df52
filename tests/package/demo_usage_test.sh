#!/usr/bin/env bash
# Tests the command line of scripts/demo: usage errors exit 2 with a message naming the problem,
# --help documents every option, and valid options get past the checks. The demo runs from a copy
# whose scripts/setup is a stub that exits 99, so a case that gets past the checks stops there,
# before anything is installed or built.
set -euo pipefail
demo=${1:?usage: demo_usage_test.sh <path of scripts/demo>}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$demo" "$work/scripts/demo"
printf '#!/bin/sh\nexit 99\n' > "$work/scripts/setup"
chmod +x "$work/scripts/demo" "$work/scripts/setup"
printf -- '-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA\n-----END PUBLIC KEY-----\n' > "$work/team.pub"
printf -- '-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2Vw\n-----END PRIVATE KEY-----\n' > "$work/team.key"

failures=0
# expect LABEL CODE TEXT ARGS...: the demo with ARGS exits CODE and its output contains TEXT.
expect() {
  local label=$1 want=$2 text=$3 code
  shift 3
  set +e
  "$work/scripts/demo" "$@" </dev/null >"$work/out" 2>&1
  code=$?
  set -e
  if [[ $code != "$want" ]] || { [[ -n $text ]] && ! grep -qF -- "$text" "$work/out"; }; then
    echo "FAIL [$label]: exit $code (want $want), output: $(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
}

expect "help"                       0  "--pub FILE"        --help
expect "help names --cdn"           0  "--cdn URL"         --help
expect "help names the exit code"   0  "errors exit 2"     --help
expect "unknown option"             2  "unknown option --bogus" --bogus
expect "--cdn without a value"      2  "--cdn takes a value" --cdn
expect "--cdn with an empty value"  2  "--cdn takes a value" --cdn ""
expect "--cdn not an address"       2  "--cdn takes an http://" --cdn ftp://example.invalid
expect "--cdn with a quote"         2  "--cdn takes an http://" --cdn 'http://a"b'
expect "--pub without a value"      2  "--pub takes a value" --cdn http://127.0.0.1:9 --pub
expect "--pub without --cdn"        2  "give that CDN with --cdn" --pub "$work/team.pub"
expect "--pub of a missing file"    2  "no readable file"  --cdn http://127.0.0.1:9 --pub "$work/none.pub"
expect "--pub of a private key"     2  "is not a PEM public key" --cdn http://127.0.0.1:9 --pub "$work/team.key"
expect "--cdn alone is accepted"    99 ""                  --headless --cdn http://127.0.0.1:9
expect "--cdn and --pub accepted"   99 ""                  --headless --cdn https://cdn.example.invalid/game --pub "$work/team.pub"
expect "no options are accepted"    99 ""                  --headless

if ((failures)); then echo "$failures case(s) failed" >&2; exit 1; fi
echo "scripts/demo: every usage case passed"
