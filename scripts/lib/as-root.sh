# Sourced by the scripts that install Debian packages.
#
# as_root NAME=VALUE... COMMAND ARGS...: runs the command as root, directly when this is root,
# else through sudo. The environment is passed as arguments to env, since sudo does not keep
# the caller's environment (DEBIAN_FRONTEND before sudo would be lost).
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo env "$@"
  else
    echo "${0##*/}: this needs root to run '$*', and sudo is not installed: run it as root" >&2
    exit 1
  fi
}
