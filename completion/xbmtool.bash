# SPDX-License-Identifier: MIT
# bash completion for xbmtool: commands, options, and file names of the
# kinds each command reads and writes (directories always, to walk into).
# Needs nothing from the bash-completion package, which loads it by name.

# Adds to COMPREPLY the files matching the word being completed whose names
# end in one of the given extensions (in either case), and every directory.
_xbmtool_files()
{
    local cur=$1 name lower extension
    shift
    # Names are files: quote them and mark directories with a slash. Outside
    # a completion (as in a test) compopt refuses, which changes nothing.
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        lower=${name,,}
        for extension in "$@"; do
            if [[ $lower == *."$extension" ]]; then
                COMPREPLY+=("$name")
                break
            fi
        done
    done < <(compgen -f -- "$cur")
}

_xbmtool()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # '=' is a word of its own: "--format=t" arrives as "--format" "=" "t",
    # and "--format=" as "--format" "=", with the "=" as the current word.
    local option=
    if [[ $cur == = ]]; then
        option=$prev
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    if [[ -n $option ]]; then
        case $option in
            --format) COMPREPLY=($(compgen -W "tsv" -- "$cur")) ;;
            --module) _xbmtool_files "$cur" so ;;
        esac
        return
    fi

    case $prev in
        --module)
            _xbmtool_files "$cur" so
            return
            ;;
        -o)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "tsv" -- "$cur"))
            return
            ;;
        --to)
            COMPREPLY=($(compgen -W "pbm png" -- "$cur"))
            return
            ;;
        --name | --threshold | --hot-spot)
            return
            ;;
    esac

    # The command, and how many operands come before the word.
    local command= operands=0 batch= i word optionsEnded=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -z $optionsEnded ]]; then
            case $word in
                --) optionsEnded=1; continue ;;
                --module | --format | --to | --name | --threshold | --hot-spot) ((i++)); continue ;;
                -o) batch=1; ((i++)); continue ;;
                --module=* | --format=* | --threshold=* | =) continue ;;
                -?*) continue ;;
            esac
        fi
        # A value after "=" belongs to its option.
        [[ ${COMP_WORDS[i - 1]} == = ]] && continue
        if [[ -z $command ]]; then
            command=$word
        else
            ((operands++))
        fi
    done

    if [[ -z $optionsEnded && $cur == -* ]]; then
        local options="--module --help --version"
        case $command in
            info) options+=" --format=tsv --lenient" ;;
            show) options+=" --ascii --lenient" ;;
            decode) options+=" --to -o --lenient" ;;
            encode) options+=" --invert --threshold --dither --name -o --hot-spot" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $command in
        "")
            COMPREPLY=($(compgen -W "info show decode encode" -- "$cur"))
            ;;
        info | show)
            _xbmtool_files "$cur" xbm
            ;;
        decode)
            # IN, then OUT; with -o DIR every operand is an input.
            if [[ -n $batch || $operands -eq 0 ]]; then
                _xbmtool_files "$cur" xbm
            elif [[ $operands -eq 1 ]]; then
                _xbmtool_files "$cur" pbm png
            fi
            ;;
        encode)
            if [[ -n $batch || $operands -eq 0 ]]; then
                _xbmtool_files "$cur" pbm pgm ppm png
            elif [[ $operands -eq 1 ]]; then
                _xbmtool_files "$cur" xbm
            fi
            ;;
    esac
}

complete -F _xbmtool xbmtool
