# Bash completion for orvek-codegen: its commands, each command's options,
# the values of --format, and file names where a file is expected (templates
# *.c, task files *.json, modules *.hbw).  Installed as
# share/bash-completion/completions/orvek-codegen; to try it by hand:
#   source tools/completion/orvek-codegen.bash

_orvek_codegen_files() {
  # $1: a glob the names must match, empty for any file.  Folders are always
  # offered, so that the user can walk into them.
  local IFS=$'\n'
  if [[ -n $1 ]]; then
    COMPREPLY+=($(compgen -f -X "!$1" -- "$cur") $(compgen -d -- "$cur"))
  else
    COMPREPLY+=($(compgen -f -- "$cur"))
  fi
  compopt -o filenames 2>/dev/null
}

_orvek_codegen() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # "--format=gcc" reaches a completion function as "--format", "=", "gcc".
  local after_equals=""
  if [[ $cur == "=" ]]; then
    cur=""
    after_equals=1
  elif [[ $prev == "=" && COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
    after_equals=1
  fi

  local commands="check dump generate generators graph lsp schema"
  local global_options="-h --help --module --version"

  # The command is the first word that is neither an option nor the value
  # of --module.
  local command="" i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == "--module" ]]; then
      ((i++))
      [[ ${COMP_WORDS[i]} == "=" ]] && ((i++))
      continue
    fi
    if [[ $word != -* && $word != "=" ]]; then
      command=$word
      break
    fi
  done

  local options formats="" files=""
  case $command in
    check)
      options="-h --help --format"
      formats="text gcc json"
      files="*.c"
      ;;
    dump)
      options="-h --help --format"
      formats="text json"
      files="*.c"
      ;;
    generate)
      options="-h --help -o --output --stdout --lf --crlf --example --check --diff --depfile"
      options+=" --verify --verify-flag --verify-cxx --line-markers"
      files="*.json"
      ;;
    generators)
      options="-h --help"
      ;;
    graph)
      options="-h --help --svg"
      files="*.json"
      ;;
    lsp)
      options="-h --help"
      ;;
    schema)
      options="-h --help"
      files="*.c"
      ;;
    "")
      options=$global_options
      ;;
    *)
      return 0
      ;;
  esac
  # --module may also follow the command's arguments.
  [[ -n $command ]] && options+=" --module"

  case $prev in
    --module)
      _orvek_codegen_files "*.hbw"
      return 0
      ;;
    --format)
      COMPREPLY=($(compgen -W "$formats" -- "$cur"))
      return 0
      ;;
    -o | --output | --depfile | --svg)
      _orvek_codegen_files ""
      return 0
      ;;
    --verify-cxx)
      COMPREPLY=($(compgen -c -- "$cur"))
      return 0
      ;;
    --verify)
      # Its compiler only follows "=": "--verify task.json" verifies with
      # the default one.
      if [[ -n $after_equals ]]; then
        COMPREPLY=($(compgen -c -- "$cur"))
        return 0
      fi
      ;;
    --verify-flag)
      return 0
      ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  elif [[ -n $files ]]; then
    _orvek_codegen_files "$files"
  fi
  return 0
}

complete -F _orvek_codegen orvek-codegen
