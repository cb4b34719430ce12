#!/usr/bin/env bash
# A new user's first steps, as written: every command line of the ```sh
# blocks of the README and of the manual's index page is run, in the order it
# stands, against the built converter in a scratch folder holding the sample
# files the recipes name (tests/fixtures/first-steps/). Each must succeed and
# write the file it names with -o. A command with an option the converter
# does not know (yet) is named and left out; a page whose commands are all
# left out fails.
#
#   recipes.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin="$(cd "${1:?folder of ravenquay-convert}" && pwd)"
source_dir="$(cd "${2:?source folder}" && pwd)"
export PATH="$bin:$PATH"
fail() { echo "FAIL: $*" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
options="$(ravenquay-convert --help | grep -oE -- '--[a-z0-9-]+' | sort -u)"
[ -n "$options" ] || fail "ravenquay-convert --help names no option"

for page in README.md docs/index.md; do
  folder="$work/$(basename "$page" .md)"
  mkdir -p "$folder"
  cp "$source_dir/tests/fixtures/first-steps"/* "$folder/"
  ran=0 skipped=0
  while IFS= read -r command; do
    case $command in '' | '#'*) continue ;; esac
    [[ $command == ravenquay-convert\ * ]] || fail "$page: not a converter command: $command"
    unknown=""
    for option in $(grep -oE -- '(^| )--[a-z0-9-]+' <<<"$command"); do
      grep -qx -- "$option" <<<"$options" || unknown+=" $option"
    done
    if [ -n "$unknown" ]; then
      echo "SKIP ($page, the converter has no$unknown yet): $command"
      skipped=$((skipped + 1))
      continue
    fi
    echo "RUN ($page): $command"
    status=0
    (cd "$folder" && bash -c "$command") >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 0 ] ||
      fail "$page: '$command' ended with $status: $(cat "$work/err" "$work/out" | head -n 20)"
    output="$(grep -oE -- ' -o [^ ]+' <<<"$command" | sed 's/^ -o //' || true)"
    if [ -n "$output" ]; then
      [ -s "$folder/$output" ] || fail "$page: '$command' wrote no $output"
    fi
    ran=$((ran + 1))
  done < <(awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$source_dir/$page")
  [ "$ran" -gt 0 ] || fail "$page: no recipe command ran ($skipped left out)"
  echo "$page: $ran commands ran, $skipped left out"
done
echo "PASS"
