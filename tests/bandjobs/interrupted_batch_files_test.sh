#!/usr/bin/env bash
# Batch files under real faults (see interrupted_batch_files_test.py).
set -euo pipefail
: "${BANDJOBS:?}"
exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/interrupted_batch_files_test.py"
