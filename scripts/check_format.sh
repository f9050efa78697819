#!/usr/bin/env bash
# Checks that the C and C++ files this change touches are laid out as .clang-format says. The change is
# what the working tree holds beyond its base: the branch point with main (FORMAT_BASE names another base);
# on main itself, what its last commit brought in. Files outside the layers and tools (fixtures) and files
# that were deleted are left out.
# Usage: check_format.sh; exits 1 and names the files to reformat with clang-format -i.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check_format: not a git checkout, nothing to compare"
    exit 0
fi
base="${FORMAT_BASE:-}"
if [[ -z "$base" ]]; then
    base=$(git merge-base HEAD main 2>/dev/null || true)
    if [[ -z "$base" || "$base" == "$(git rev-parse HEAD)" ]]; then
        base=$(git rev-parse --verify --quiet HEAD^ || true)
    fi
fi
if [[ -z "$base" ]]; then
    echo "check_format: no base to compare with"
    exit 0
fi

mapfile -t changed < <({
    git diff --name-only --diff-filter=d "$base" --
    git ls-files --others --exclude-standard
} | grep -E '\.(c|cpp|h|hpp)$' | grep -Ev '^tests/fixtures/' | sort -u)

bad=()
for file in "${changed[@]}"; do
    [[ -f "$file" ]] || continue
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done
if [[ ${#bad[@]} -gt 0 ]]; then
    printf 'check_format: not laid out as .clang-format says: %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "check_format: ${#changed[@]} changed file(s) laid out as .clang-format says"
