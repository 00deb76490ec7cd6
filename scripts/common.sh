# Shared by ./run, ./check and .ci/run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The most memory that one reader's fuzzing may take, in megabytes: libFuzzer's default limit.
fuzz_memory_mb=2048

fail() {
    printf '\n%s\n' "$*" >&2
    exit 1
}

# Installs the packages of packages.txt that are missing; leaves apt alone when none is.
install_packages() {
    command -v dpkg-query >/dev/null || fail "This is not Debian. Install the equivalents of packages.txt and use CMake directly."
    local package missing=() as_root=()
    for package in $(grep -v '^#' "$root/packages.txt"); do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}"
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq &&
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
        fail "Installing failed. As root, run: apt-get install ${missing[*]}"
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    [[ -f $root/build/$preset/build.ninja ]] || (cd "$root" && cmake --preset "$preset") ||
        fail "Configuring failed. Mend the error above, remove build/$preset and try again."
    cmake --build "$root/build/$preset" --parallel "$(nproc)" ${1:+--target "$@"} ||
        fail "The build failed. Mend the first error above and try again."
}
