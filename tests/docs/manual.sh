#!/usr/bin/env bash
# The manual as the build made it: a page of HTML for every Markdown page of
# docs/, every link between pages leading to a page (and, with #id, to a
# heading of it) that is there, every picture there; and the links of the
# Markdown pages and of the README leading to files of the tree.
#
#   manual.sh MANUAL_DIR SOURCE_DIR
set -euo pipefail
manual=${1:?manual folder}
source_dir=${2:?source folder}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -f "$manual/index.html" ] || fail "no index.html in $manual"
for page in "$source_dir"/docs/*.md; do
  name=$(basename "$page" .md)
  html="$manual/$name.html"
  [ -f "$html" ] || { fail "docs/$name.md has no $name.html"; continue; }
  grep -q '^<!DOCTYPE html>' "$html" || fail "$name.html is not a page of its own"
  grep -q '<title>[^<]' "$html" || fail "$name.html has no title"
  # Markdown that cmark-gfm did not take: a table left as text.
  grep -q '^|.*|$' "$html" && fail "$name.html holds a table left as text"
  while read -r target; do
    case $target in http://* | https://* | mailto:*) continue ;; esac
    file=${target%%#*}
    anchor=${target#"$file"}
    [ -n "$file" ] || file="$name.html"
    case $file in *.md) fail "$name.html links to the Markdown page $file"; continue ;; esac
    [ -f "$manual/$file" ] || { fail "$name.html links to $file, which is not there"; continue; }
    if [ -n "$anchor" ]; then
      grep -q "id=\"${anchor#\#}\"" "$manual/$file" ||
        fail "$name.html links to $file$anchor: no such heading"
    fi
  done < <(grep -o 'href="[^"]*"' "$html" | sed 's/^href="//; s/"$//' | sort -u)
  while read -r image; do
    [ -f "$manual/$image" ] || fail "$name.html shows $image, which is not there"
  done < <(grep -o '<img src="[^"]*"' "$html" | sed 's/^<img src="//; s/"$//' | sort -u)
done

# The Markdown pages as the project's site shows them.
for md in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  folder=$(dirname "$md")
  while read -r target; do
    case $target in http://* | https://* | mailto:* | \#*) continue ;; esac
    [ -e "$folder/${target%%#*}" ] || fail "${md#"$source_dir"/} links to ${target%%#*}, which is not there"
  done < <(grep -o '](\([^)]*\))' "$md" | sed 's/^](//; s/)$//' | sort -u)
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS: $(ls "$manual"/*.html | wc -l) pages, their links and pictures"
