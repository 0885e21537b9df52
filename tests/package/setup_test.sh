#!/usr/bin/env bash
# Tests scripts/setup without installing anything: apt-get, dpkg-query, id and sudo are stubs on a
# PATH of their own, and the policy file lives in a temporary folder (TARMAC_SETUP_POLICY_RC_D).
# Each case runs the real script and checks what it printed, what it asked apt for, and what it
# left in the policy file.
set -euo pipefail
setup=${1:?usage: setup_test.sh <path of scripts/setup>}
setup=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case]: $*" >&2; failures=$((failures + 1)); }

# The tools the script uses, and the stubs in front of them. No sudo unless a case adds one.
mkdir -p "$work/bin"
for tool in bash env grep rm mv tee chmod dirname basename cat sleep; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# Installed: the names in $STUB/installed.
grep -qxF "${@: -1}" "$STUB/installed" && printf 'install ok installed' || exit 1
STUB
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >> "$STUB/apt.log"
if [[ " $* " == *" install "* ]]; then
  # What a package's maintainer script would learn from the policy file now.
  if [[ -x $TARMAC_SETUP_POLICY_RC_D ]]; then
    "$TARMAC_SETUP_POLICY_RC_D" nginx start; echo "policy answered $?" >> "$STUB/apt.log"
  else
    echo "no policy" >> "$STUB/apt.log"
  fi
  if [[ -n ${STUB_INTERRUPT:-} ]]; then kill -INT "$PPID"; sleep 1; fi
  exit "${STUB_APT_EXIT:-0}"
fi
STUB
cat > "$work/bin/id" <<'STUB'
#!/usr/bin/env bash
echo "${STUB_UID:-0}"
STUB
chmod +x "$work/bin/"*

# run_setup: runs the script in a fresh stub state; sets code, out, err, log.
run_setup() {
  export STUB=$work/state TARMAC_SETUP_POLICY_RC_D=$work/state/policy-rc.d
  set +e
  PATH=$work/bin "$setup" >"$STUB/out" 2>"$STUB/err"
  code=$?
  set -e
  out=$(cat "$STUB/out"); err=$(cat "$STUB/err"); log=$(cat "$STUB/apt.log" 2>/dev/null || true)
}
fresh_state() {
  rm -rf "$work/state" "$work/bin/sudo"
  mkdir -p "$work/state"
  : > "$work/state/installed"
  unset STUB_UID STUB_APT_EXIT STUB_INTERRUPT
}
# Every package the script lists, as the stub's installed set, minus the ones named.
install_all_but() {
  local listed
  listed=$(sed -n '/^packages=(/,/^)/p' "$setup" | sed '1d;$d' | tr ' ' '\n' | sed '/^$/d')
  printf '%s\n' "$listed" | grep -vxF -f <(printf '%s\n' "$@" __none__) > "$work/state/installed"
}
policy_left() { [[ -e $work/state/policy-rc.d || -e $work/state/policy-rc.d.tarmac-setup-saved ]]; }

case="nothing missing"
fresh_state; install_all_but
run_setup
[[ $code == 0 ]] || fail "exit $code"
[[ -z $out && -z $err ]] || fail "printed: $out $err"
[[ -z $log ]] || fail "asked apt: $log"

case="root installs the missing packages with services kept from starting"
fresh_state; install_all_but nginx-light curl
run_setup
[[ $code == 0 ]] || fail "exit $code: $err"
[[ $log == *"apt-get update -q"* ]] || fail "no apt-get update: $log"
[[ $log == *"apt-get install -y -q --no-install-recommends nginx-light curl"* ]] || fail "install: $log"
[[ $log == *"policy answered 101"* ]] || fail "the policy did not forbid starts during the install: $log"
policy_left && fail "a policy file is left behind"
for line in "setup: installing what is missing: nginx-light curl" "setup: 2/3 apt-get update" "setup: 3/3 apt-get install" "setup: done"; do
  grep -qxF "$line" <<<"$out" || fail "no progress line '$line' in: $out"
done

case="an existing policy file is put back unchanged"
fresh_state; install_all_but curl
printf '#!/bin/sh\n# the system administrator'"'"'s own\nexit 0\n' > "$work/state/policy-rc.d"
chmod 755 "$work/state/policy-rc.d"
cp "$work/state/policy-rc.d" "$work/own-policy"
run_setup
[[ $code == 0 ]] || fail "exit $code: $err"
[[ $log == *"policy answered 101"* ]] || fail "the own policy was in force during the install: $log"
cmp -s "$work/own-policy" "$work/state/policy-rc.d" || fail "the own policy file was not restored"
[[ -e $work/state/policy-rc.d.tarmac-setup-saved ]] && fail "the saved copy is left behind"

case="a failed install restores the policy and fails"
fresh_state; install_all_but curl
export STUB_APT_EXIT=100
run_setup
[[ $code == 100 ]] || fail "exit $code, not apt's 100"
policy_left && fail "a policy file is left behind"

case="an interrupted install restores the policy"
fresh_state; install_all_but curl
printf '#!/bin/sh\nexit 0\n' > "$work/state/policy-rc.d"; cp "$work/state/policy-rc.d" "$work/own-policy"
export STUB_INTERRUPT=1
run_setup
[[ $code == 130 ]] || fail "exit $code, not 130"
cmp -s "$work/own-policy" "$work/state/policy-rc.d" || fail "the own policy file was not restored"

case="a run killed outright is cleaned up by the next"
fresh_state; install_all_but curl
printf '#!/bin/sh\nexit 0\n' > "$work/state/policy-rc.d.tarmac-setup-saved"; cp "$work/state/policy-rc.d.tarmac-setup-saved" "$work/own-policy"
bash -c 'exit 0' & dead=$!; wait "$dead"
printf '#!/bin/sh\n# scripts/setup of Tarmac, pid %s: no service may start during its install\nexit 101\n' "$dead" > "$work/state/policy-rc.d"
run_setup
[[ $code == 0 ]] || fail "exit $code: $err"
cmp -s "$work/own-policy" "$work/state/policy-rc.d" || fail "the own policy file was not restored"
[[ -e $work/state/policy-rc.d.tarmac-setup-saved ]] && fail "the saved copy is left behind"

case="a run that is still installing is left alone"
fresh_state; install_all_but curl
printf '#!/bin/sh\n# scripts/setup of Tarmac, pid %s: no service may start during its install\nexit 101\n' "$$" > "$work/state/policy-rc.d"
cp "$work/state/policy-rc.d" "$work/live-policy"
run_setup
[[ $code == 1 ]] || fail "exit $code"
[[ $err == *"another scripts/setup (pid $$) is installing"* ]] || fail "no word of the other run: $err"
[[ -z $log ]] || fail "asked apt: $log"
cmp -s "$work/live-policy" "$work/state/policy-rc.d" || fail "the other run's policy was touched"

case="a user without root or sudo is told what to run as root"
fresh_state; install_all_but nginx-light
export STUB_UID=1000
run_setup
[[ $code == 1 ]] || fail "exit $code"
[[ $err == *"these packages are missing: nginx-light"* ]] || fail "the missing package is not named: $err"
[[ $err == *"su -c '$setup'"* ]] || fail "no command for root: $err"
[[ $err == *"sudo: command not found"* ]] && fail "the shell's own error reached the user"
[[ -z $log ]] || fail "asked apt: $log"
policy_left && fail "a policy file was written"

case="a user with sudo installs through it"
fresh_state; install_all_but curl
export STUB_UID=1000
printf '#!/usr/bin/env bash\necho "sudo $1" >> "$STUB/apt.log"\nexec "$@"\n' > "$work/bin/sudo"; chmod +x "$work/bin/sudo"
run_setup
[[ $code == 0 ]] || fail "exit $code: $err"
[[ $log == *"sudo env"* && $log == *"policy answered 101"* ]] || fail "not through sudo: $log"
policy_left && fail "a policy file is left behind"

if ((failures)); then echo "$failures case(s) failed" >&2; exit 1; fi
echo "scripts/setup: every case passed"
