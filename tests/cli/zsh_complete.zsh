# Prints, one a line, the matches that zsh's completion system offers for a command line, as a
# user pressing Tab at its end would get them: an interactive zsh on a pseudo-terminal (zpty)
# with compinit and the completions of DIR, and compadd wrapped to print what it adds.
#
# usage: zsh -f zsh_complete.zsh DIR 'command line'
zmodload zsh/zpty || exit 1
zpty z zsh -f -i
zpty -w z "PROMPT=; RPROMPT=; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z 'compadd() { if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi; local -a __hits; builtin compadd -A __hits "$@"; (( $#__hits )) && builtin print -rl -- "<m>"${^__hits}"</m>"; builtin compadd "$@"; }'
zpty -w z "zstyle ':completion:*' menu no; print -r -- '<ready>'"
# The line as typed, then its echo with the output.
zpty -r z line '*<ready>*'
zpty -r z line '*<ready>*'
zpty -w -n z "$2"$'\t'
out=
while zpty -r -t z line 2>/dev/null || { sleep 0.3; zpty -r -t z line; }; do out+=$line; done
print -r -- $out | grep -o '<m>[^<]*</m>' | sed 's/<m>//; s/<\/m>//' | sort -u
zpty -d z
