#!/usr/bin/env bash
# The collection zorvan.pos against several installation folders on this machine, one host
# each (connection local): the first run changes every folder, the second none, check mode
# writes nothing, and a folder whose check fails fails alone with the tool's message.
# Usage: run.sh <calvex executable> <source folder>
set -euo pipefail
EXE=$1
SOURCE=$2
HERE="$SOURCE/tests/ansible"
command -v ansible-playbook >/dev/null || { echo "ansible-playbook is not installed"; exit 1; }
WORK=$(mktemp -d /tmp/calvex-ansible.XXXXXX)
trap 'rc=$?; ((rc == 0)) && rm -rf "$WORK" || echo "kept: $WORK" >&2' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export ANSIBLE_COLLECTIONS_PATH="$SOURCE/contrib/ansible"
# Each host's result as JSON (Debian's ansible-core has no json stdout callback).
export ANSIBLE_CALLBACKS_ENABLED=ansible.builtin.tree ANSIBLE_CALLBACK_TREE_DIR="$WORK/tree"
export ANSIBLE_LOCAL_TEMP="$WORK/tmp" ANSIBLE_REMOTE_TEMP="$WORK/tmp" ANSIBLE_HOME="$WORK/home"
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
# Calvex runs one copy per machine: the hosts take their turns.
export ANSIBLE_FORKS=1

shop() {
    local folder="$WORK/$1"
    mkdir -p "$folder"/{Db,Purge,DbZero} "$folder"/Report/{Analysis,Form,Journal,Listing,Misc}
    touch "$folder"/Db/POS{APP,HIS,STK,SYS}.FDB "$folder/Tmp.gdb"
    cp "$EXE" "$folder/calvex"
}
# The module documents itself.
ansible-doc zorvan.pos.calvex >"$WORK/doc.txt" 2>&1 || fail "ansible-doc: $(cat "$WORK/doc.txt")"
grep -q 'EXAMPLES' "$WORK/doc.txt" && grep -q 'RETURN VALUES' "$WORK/doc.txt" || fail "the module's documentation is incomplete"

for s in shop1 shop2 shop3; do shop "$s"; done
cat >"$WORK/inventory.ini" <<INI
[registers]
shop1 ansible_connection=local calvex_folder=$WORK/shop1
shop2 ansible_connection=local calvex_folder=$WORK/shop2
shop3 ansible_connection=local calvex_folder=$WORK/shop3 purge_folder=NoPurge
INI

# play [ARGS...]: runs the playbook; its recap is in $WORK/play.log, each host's result in
# $WORK/tree/HOST.
play() {
    rm -rf "$WORK/tree"
    ansible-playbook -i "$WORK/inventory.ini" "$HERE/playbook.yml" "$@" >"$WORK/play.log" 2>&1 || true
}
# stat HOST FIELD: the recap's count of FIELD (ok, changed, failed) for HOST.
stat() { sed -n "s/^$1 *: .*\b$2=\([0-9]*\).*/\1/p" "$WORK/play.log"; }
# result HOST EXPRESSION: EXPRESSION of the host's result (a dict named r), printed.
result() { python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$WORK/tree/$1" "$2"; }
snapshot() { (cd "$WORK" && find shop1 shop2 shop3 -maxdepth 1 -type f ! -name calvex -exec sha256sum {} + | sort); }

# Check mode on fresh folders: it says what would change and writes nothing.
before=$(snapshot)
play --check --diff
[[ $(stat shop1 changed) == 1 && $(stat shop2 changed) == 1 ]] || fail "check mode reports no change"
[[ $(snapshot) == "$before" ]] || fail "check mode wrote files"
grep -q '^+DATABASE_SERVER=LOCAL' "$WORK/play.log" || fail "check mode showed no diff"
[[ $(result shop1 '{"file": "DbAliases.cfg", "alias": "POSSYS", "parameter": "TYPE", "before": None, "after": "INTRBASE"} in r["changes"]') == True ]] ||
    fail "check mode listed no alias to add"

# The first run changes every folder but the one whose check fails, which fails alone.
play
[[ $(stat shop1 changed) == 1 && $(stat shop2 changed) == 1 ]] || fail "the first run changed nothing"
[[ $(stat shop3 failed) == 1 && $(stat shop1 failed) == 0 && $(stat shop2 failed) == 0 ]] ||
    fail "the failing folder did not fail alone"
expected=$(printf 'Directory Not Found !\r\nPlease check, directory not able to load.\r\n\r\nGDB Purge Path :-\r\n%s' "$WORK/shop3/NoPurge")
[[ "$(result shop3 'r["msg"]')" == "$expected" ]] || fail "shop3 failed with: $(result shop3 'r["msg"]')"
[[ ! -e "$WORK/shop3/Register.ini" ]] || fail "the refused folder was written"
for s in shop1 shop2; do
    grep -q '^\[POSSYS\]' "$WORK/$s/DbAliases.cfg" || fail "$s has no aliases"
    [[ $(sed -n 's/^LANGUAGE=\(.*\)\r$/\1/p' "$WORK/$s/Register.ini") == 0 ]] || fail "$s: a YAML number is not its digits"
done

# The second run changes nothing, and touches no file.
before=$(snapshot)
play
[[ $(stat shop1 changed) == 0 && $(stat shop2 changed) == 0 ]] || fail "the second run changed something"
[[ $(snapshot) == "$before" ]] || fail "the second run wrote files"
echo "ansible collection: ok"
