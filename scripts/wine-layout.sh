# Sourced first by every script that runs Wine: the script runs again with Linux's address
# randomisation off, which every Wine process it starts inherits.
# Debian's Wine loader has no preloader, so nothing holds the page at 0x7ffe0000 that Wine maps
# for each process's shared user data, and Linux puts the C heap of the loader (linked at
# 0x7d000000) anywhere in the gigabyte above it: about one Wine process start in 4,000 then ends
# with "failed to map the shared user data" (exit 1, no other output). Windows starts every
# process; with a fixed layout the heap starts at 0x7d005000 and Wine's starts do too.
# A sandbox that refuses the change keeps the random layout rather than running nothing.
if ! ((0x$(</proc/self/personality) & 0x0040000)) && setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$BASH" "$0" "$@"
fi
