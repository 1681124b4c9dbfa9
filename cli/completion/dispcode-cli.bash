# bash completion for dispcode-cli: commands, options and option values. Stands alone (no
# bash-completion helpers needed), so it also works when sourced from ~/.bashrc.

_dispcode_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--format=d" arrives as "--format" "=" "d", since = breaks words.
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local command= i
    local options_done=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            lcd | reorder | remap | show | font)
                if [[ -z $command ]]; then command=${COMP_WORDS[i]}; fi
                ;;
            --) [[ -n $command ]] && options_done=1 ;;
        esac
    done

    case $prev in
        --format)
            if [[ $command == font ]]; then
                mapfile -t COMPREPLY < <(compgen -W "c arduino retlw dt db lines" -- "$cur")
            else
                mapfile -t COMPREPLY < <(compgen -W "dt db retlw c cstring" -- "$cur")
            fi
            return
            ;;
        --radix)
            mapfile -t COMPREPLY < <(compgen -W "bin hex" -- "$cur")
            return
            ;;
        --chars)
            mapfile -t COMPREPLY < <(compgen -W "0123456789 0123456789AbCdEF" -- "$cur")
            return
            ;;
        --name)
            COMPREPLY=()
            return
            ;;
        --rom)
            mapfile -t COMPREPLY < <(compgen -W "cyrillic a00 a02" -- "$cur")
            return
            ;;
        --glyphs)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --input-encoding | --encoding)
            mapfile -t COMPREPLY < <(compgen -W "utf-8 cp1251" -- "$cur")
            return
            ;;
        --to | --from | --order)
            mapfile -t COMPREPLY < <(compgen -W "abcdefgp pgfedcba" -- "$cur")
            return
            ;;
        --max)
            mapfile -t COMPREPLY < <(compgen -W "16 20 40" -- "$cur")
            return
            ;;
        --match)
            mapfile -t COMPREPLY < <(compgen -W "retlw" -- "$cur")
            return
            ;;
        --lang)
            mapfile -t COMPREPLY < <(compgen -W "c asm" -- "$cur")
            return
            ;;
        --backup)
            mapfile -t COMPREPLY < <(compgen -W ".orig .bak" -- "$cur")
            return
            ;;
    esac

    local options
    case $command in
        '')
            mapfile -t COMPREPLY < <(compgen -W "lcd reorder remap show font --help --version" -- "$cur")
            return
            ;;
        lcd)
            options="--format --rom --max --nul --escapes --strict --cgram --glyphs --preview"
            options+=" --ascii-art --input-encoding --encoding --help"
            ;;
        reorder)
            options="--to --from --invert --input-encoding --encoding --help"
            ;;
        remap)
            options="--from --to --lang --hex --dec --everywhere --invert --match -i --in-place"
            options+=" --backup --verbose --check --help"
            ;;
        show)
            options="--order --help"
            ;;
        font)
            options="--order --invert --chars --ascii --format --radix --name --blank --encoding"
            options+=" --help"
            ;;
    esac
    if [[ $cur == -* && $options_done == 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options --" -- "$cur")
    elif [[ $command == reorder || $command == remap ]]; then
        # The pattern file, the sources.
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    else
        COMPREPLY=()
    fi
}

complete -F _dispcode_cli dispcode-cli
