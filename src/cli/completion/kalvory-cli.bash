# bash completion for kalvory-cli: commands, their options, the --kind values, list files.

_kalvory_cli_options() {
    case "$1" in
        show) echo "--json --help" ;;
        write) echo "--json --force --help" ;;
        dump) echo "--help" ;;
        agenda) echo "--days --filtered --json --help" ;;
        export) echo "--txt --csv --ics -o --output --filtered --help" ;;
        import-tdo) echo "--force --help" ;;
        import-ics) echo "--force --help" ;;
        page) echo "--to --device --access-number --help" ;;
        print) echo "-o --output --filtered --from --days --paper --help" ;;
        sync) echo "--url --user --password-file --help" ;;
        add) echo "--kind --desc --date --time --duration --priority --notes --keyword --remind --every --until --yes --help" ;;
    esac
}

# Files of the given extensions, and folders to go on in.
_kalvory_cli_files() {
    local IFS=$'\n' ext f
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$cur"))
    for ext in "$@"; do
        for f in $(compgen -f -- "$cur"); do
            [[ -f $f && ${f,,} == *."$ext" ]] && COMPREPLY+=("$f")
        done
    done
}

_kalvory_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="show write dump agenda export import-tdo import-ics add page print sync help"
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}
    case "$prev" in
        --kind) COMPREPLY=($(compgen -W "todo appointment application reminder" -- "$cur")); return ;;
        --priority) COMPREPLY=($(compgen -W "0 1 2 3 4" -- "$cur")); return ;;
        --remind) COMPREPLY=($(compgen -W "off" -- "$cur")); return ;;
        --every) COMPREPLY=($(compgen -W "daily weekly monthly yearly" -- "$cur")); return ;;
        --paper) COMPREPLY=($(compgen -W "A4 Letter" -- "$cur")); return ;;
        --desc | --date | --time | --duration | --notes | --keyword | --until | --days | --from) return ;;
        --to | --access-number) return ;;
        --url | --user) return ;;
        --password-file) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --device) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "${cur:-/dev/tty}")); return ;;
        -o | --output) if [[ $command == print ]]; then _kalvory_cli_files pdf; else _kalvory_cli_files txt csv ics; fi; return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_kalvory_cli_options "$command")" -- "$cur"))
        return
    fi
    case "$command" in
        write) if [[ $prev == --json ]]; then _kalvory_cli_files json; else _kalvory_cli_files td2; fi ;;
        import-tdo) if ((COMP_CWORD == 2)); then _kalvory_cli_files tdo; else _kalvory_cli_files td2; fi ;;
        import-ics) if ((COMP_CWORD == 2)); then _kalvory_cli_files ics; else _kalvory_cli_files td2; fi ;;
        show) _kalvory_cli_files td2 tdo ;;
        page) ;;
        *) _kalvory_cli_files td2 ;;
    esac
}

complete -F _kalvory_cli kalvory-cli
