# Sourced by the end-to-end scripts.
# Waits up to ten seconds for a command to succeed; its output is dropped.
await() { local _; for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
