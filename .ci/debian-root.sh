# SPDX-License-Identifier: MIT
# Sourced from the tree's root: the fresh Debian root that the readme check
# makes and leaves in its directory, the normal user it adds there, and how to
# run a command inside. The memcheck gate enters the same root afterwards.
debian_root=$PWD/build/roads/readme/root
debian_user=newcomer

# in_root USER COMMAND: runs the shell command COMMAND in the root as USER,
# in USER's home directory, with a login's environment and nothing of this
# one, in namespaces of its own: /proc of its own processes, the system's
# /dev, and every process ended when it ends.
in_root() {
    local home=/root
    [[ $1 == root ]] || home=/home/$1
    unshare --mount --pid --fork --kill-child -- bash -euc '
        root=$1 user=$2 home=$3 command=$4
        mount --rbind /dev "$root/dev"
        mount --make-rslave "$root/dev"
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        exec chroot --userspec="$user:$user" "$root" /usr/bin/env -i \
            HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            /bin/bash -c "cd && $command"' _ "$debian_root" "$1" "$home" "$2"
}
