# shellcheck shell=bash
# Sourced by the scripts that start servers on this machine.

# free_port: a TCP port on 127.0.0.1 that nobody listens on. It lies below the range the kernel hands out
# to outgoing connections (32768 and up by default), so that no client socket takes it before the server it
# is meant for binds it.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 12000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || {
            echo "$port"
            return
        }
    done
}
