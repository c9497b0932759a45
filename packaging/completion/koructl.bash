# bash completion for koructl. Plain compgen only, so it works without the
# bash-completion package's helpers.

_koructl() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local devices="keyboard mouse mousepad headset"
  local simulated="keyboard keyboard-receiver mouse mouse-receiver mousepad headset all none"
  local faults="lose-answer late-answer corrupt-answer drop-request corrupt-request stale-answer status-failed status-busy link-down unplug random:"
  COMPREPLY=()

  case $prev in
    --device)
      mapfile -t COMPREPLY < <(compgen -W "$devices" -- "$cur")
      return
      ;;
    --path)
      mapfile -t COMPREPLY < <(compgen -G "${cur:-/dev/hidraw}*")
      return
      ;;
    --profile)
      mapfile -t COMPREPLY < <(compgen -W "$(echo {0..15})" -- "$cur")
      return
      ;;
    --simulate | --fault)
      # Comma-separated lists: complete the item after the last comma.
      local words=$simulated
      [[ $prev == --fault ]] && words=$faults
      local done="" item=$cur
      if [[ $cur == *,* ]]; then
        done=${cur%,*},
        item=${cur##*,}
      fi
      mapfile -t COMPREPLY < <(compgen -W "$words" -P "$done" -- "$item")
      [[ ${COMPREPLY[0]-} == *: ]] && compopt -o nospace 2>/dev/null
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--device --path --profile --simulate --fault --trace --help" -- "$cur")
    return
  fi

  # The command is the first word that is neither an option nor an option's value.
  local i word command=""
  local -a arguments=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --device | --path | --profile | --simulate | --fault) ((i++)) ;;
      -*) ;;
      *)
        if [[ -z $command ]]; then
          command=$word
        else
          arguments+=("$word")
        fi
        ;;
    esac
  done

  local words=""
  case $command in
    "")
      words="list info settings write-settings keys power light sim worktool"
      ;;
    sim)
      case ${#arguments[@]} in
        0) words="$devices list" ;;
        1)
          case ${arguments[0]} in
            keyboard) words="cable receiver link profile effect" ;;
            mouse) words="cable receiver link profile" ;;
            mousepad | headset) words="cable profile" ;;
          esac
          ;;
        2)
          case ${arguments[1]} in
            cable | receiver) words="plug unplug" ;;
            link) words="up down" ;;
            profile) words=$(echo {0..9}) ;;
          esac
          ;;
      esac
      ;;
  esac
  [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
  return 0
}

complete -F _koructl koructl
