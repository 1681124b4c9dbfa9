#!/usr/bin/env bash
# The Installing route's install to /usr/local and its uninstall lines, on a configured and
# built folder. The install goes to a scratch DESTDIR laid out as a fresh Debian's /usr/local
# (its empty bin, share/man and the rest; /etc/fish/completions as the fish package leaves
# it). In a private mount namespace that tree stands over /usr/local and /etc/fish, and bash
# (with bash-completion), zsh and fish, started as a user starts them, complete
# dispcode-cli's commands and options from what was installed: each shell's own search path
# must find the files, nothing is pointed at them. Then the README's two uninstall lines,
# applied under the DESTDIR, must leave the tree as it was before, the folders that were
# there included. Nothing on the machine changes.
#
# usage: local_install.sh BUILD
set -euo pipefail
export LC_ALL=C.UTF-8
build=$(cd "${1:?usage: local_install.sh BUILD}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-local.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
dest="$scratch/dest"
mkdir -p "$dest"/usr/local/{bin,etc,games,include,lib,sbin,share/man,src} "$dest/etc/fish/completions"
before=$(cd "$dest" && find . | sort)

DESTDIR=$dest cmake --install "$build" --prefix /usr/local >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install to /usr/local failed"; }
[[ -x "$dest/usr/local/bin/dispcode-cli" ]] || fail "no /usr/local/bin/dispcode-cli"
echo "install to /usr/local under DESTDIR: ok"

# The three shells, each asked as a user's fresh shell asks: an empty environment but for
# HOME, PATH and the locale, no rc file pointing anywhere.
cat >"$scratch/shells.sh" <<'EOF'
set -euo pipefail
scratch=$1 dest=$2 here=$3
mount --bind "$dest/usr/local" /usr/local
mount --bind "$dest/etc/fish" /etc/fish
user_env=(env -i HOME="$scratch/home" PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8)
mkdir -p "$scratch/home"
# Not among the sources, whose file names would crowd the shells' offers.
cd "$scratch/home"
fails=0
expect() { # expect SHELL LINE OUTPUT WORD...: every WORD is among the offered matches
    local shell=$1 line=$2 out=$3 word
    shift 3
    for word in "$@"; do
        grep -Eq "^$word([[:space:]]|$)" <<<"$out" ||
            { echo "FAIL: $shell offers no $word for '$line'; it offers: $(tr '\n' ' ' <<<"$out")" >&2; fails=1; }
    done
}
refuse() { # refuse SHELL LINE OUTPUT WORD...: no WORD is among them
    local shell=$1 line=$2 out=$3 word
    shift 3
    for word in "$@"; do
        ! grep -Eq "^$word([[:space:]]|$)" <<<"$out" ||
            { echo "FAIL: $shell offers $word for '$line'" >&2; fails=1; }
    done
}
bash_offers() {
    "${user_env[@]}" bash --norc -c '
        source /usr/share/bash-completion/bash_completion
        __load_completion dispcode-cli || exit 3
        read -ra COMP_WORDS <<<"$1"
        [[ "$1" == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$1 COMP_POINT=${#1}
        $(complete -p dispcode-cli | sed -n "s/.*-F \([^ ]*\) .*/\1/p") dispcode-cli \
            "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"' bash "$1"
}
zsh_offers() {
    # The driver puts its first argument before fpath; here that is a folder that does not
    # exist, so that only zsh's own fpath can find the completion.
    "${user_env[@]}" zsh -f "$here/../cli/zsh_complete.zsh" /nonexistent "$1"
}
fish_offers() {
    "${user_env[@]}" fish -c "complete -C '$1'"
}
for shell in bash zsh fish; do
    if [[ $shell == bash && ! -r /usr/share/bash-completion/bash_completion ]] || ! command -v $shell >/dev/null; then
        echo "FAIL: $shell or its completion is not installed" >&2
        fails=1
        continue
    fi
    out=$(${shell}_offers 'dispcode-cli ' 2>&1 || true)
    expect $shell 'dispcode-cli ' "$out" lcd reorder remap show
    out=$(${shell}_offers 'dispcode-cli lcd --' 2>&1 || true)
    expect $shell 'dispcode-cli lcd --' "$out" --format --max --nul --escapes --strict
    refuse $shell 'dispcode-cli lcd --' "$out" --lang --in-place
    out=$(${shell}_offers 'dispcode-cli remap --' 2>&1 || true)
    expect $shell 'dispcode-cli remap --' "$out" --lang --hex --in-place --to
    refuse $shell 'dispcode-cli remap --' "$out" --format --nul --strict
    ((fails)) || echo "$shell completes dispcode-cli from its own search path: ok"
done
exit "$fails"
EOF
ns=(unshare --mount)
((EUID == 0)) || ns+=(--map-root-user)
if "${ns[@]}" true 2>/dev/null; then
    "${ns[@]}" bash "$scratch/shells.sh" "$scratch" "$dest" "$here" ||
        fail "a shell does not find the completions installed to /usr/local"
else
    echo "shells: skipped, no private mount namespace can be made here"
fi

# The README's uninstall lines, with the DESTDIR put before each name.
sed "s|^|$dest|" "$build/install_manifest.txt" | xargs rm -f
sed "s|^|$dest|" "$build/install_dirs.txt" | xargs -r rmdir --ignore-fail-on-non-empty
after=$(cd "$dest" && find . | sort)
[[ "$after" == "$before" ]] ||
    fail "uninstalling leaves the tree otherwise than before the install:$(diff <(echo "$before") <(echo "$after") | sed -n 's/^[<>]/ &/p' | tr '\n' ' ')"
echo "uninstall leaves /usr/local as it was, no folder of the install left: ok"
