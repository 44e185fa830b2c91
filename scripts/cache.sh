# Sourced by the build scripts: where the compiler cache lives and how big it
# may grow. A test build (sanitizers, debug information) adds about 0.3 GB to
# the cache at each change of a common header; at ccache's default 5 GB a day
# of work in a few checkouts pushes out the release objects, built less often,
# and the next run compiles them all again. Either setting can be overridden.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/parlane-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
