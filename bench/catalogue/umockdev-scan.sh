#!/usr/bin/env bash
# The scanner and the hidraw listing over the catalogue devices' interfaces,
# emulated by umockdev from tests/platform_umockdev/records, instead of this
# machine's empty /sys/class/hidraw:
#  - the raw listing with every record (11 nodes, 26 paths);
#  - the scanner pass with the devices by cable only (7 nodes, 16 paths), as in
#    BM_ScanPass/1: the receivers' slots stay free, so every pass enumerates.
#   bench/catalogue/umockdev-scan.sh build/bench/bench/catalogue/catalogue_bench
set -euo pipefail
bench=${1:?the catalogue_bench executable}
shift
records=$(cd "$(dirname "$0")/../../tests/platform_umockdev/records" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# umockdev's tools take no comment lines.
for record in "$records"/*.umockdev; do
  grep -v '^#' "$record" | sed '/./,$!d' >"$work/$(basename "$record")"
done
devices() { for name in "$@"; do printf -- '--device\n%s\n' "$work/$name.umockdev"; done; }
mapfile -t all < <(devices keyboard-cable keyboard-receiver mouse-cable mouse-receiver mousepad headset)
mapfile -t cable < <(devices keyboard-cable mouse-cable mousepad headset)
umockdev-run "${all[@]}" -- "$bench" --benchmark_filter='BM_HidrawListing' --benchmark_counters_tabular=true "$@"
umockdev-run "${cable[@]}" -- "$bench" --benchmark_filter='BM_ScanPass' --benchmark_counters_tabular=true "$@"
