/* SPDX-License-Identifier: MIT */
/*
 * The protocol of the lock of the process lists (src/process_lists/
 * list_lock.cpp), for spin. Readers walk the lists without the mutex while
 * the bypass flag is set, after marking a slot and re-reading the flag;
 * holders take the mutex, clear the flag, wait until every slot is empty,
 * and may take the lock again; the last release sets the flag again. A
 * holder also looks codes up while holding. Two readers share one slot, so
 * that the path of a reader that finds its slot taken is checked too.
 *
 * Checked: no reader walks while a holder holds; holders exclude each other;
 * no state in which processes wait for each other for good (invalid end
 * states). The statements of a process run one at a time, in every order
 * with those of the others: every step is sequentially consistent. The C++
 * code is so only for the reader's mark and re-check, the holder's clearing
 * of the flag and its reads of the slots; its other steps are relaxed or
 * release, and docs/list_lock.md argues why that is enough. The orders are
 * checked apart from this model: tests/process_lists/memory_model runs
 * list_lock.cpp itself under a checker of the C++ memory model.
 *
 * Not modelled: the start, before the fork handlers are registered (the
 * flag starts set here, as after the first use; until then every reader
 * queues on the mutex, as under a holder), and fork() (its handlers hold
 * the lists, and the child has one thread only).
 *
 * Planted faults (for the gate, which requires them to be found):
 *   -DFAULT_NO_RECHECK  the reader walks after marking without re-reading
 *                       the flag;
 *   -DFAULT_NO_FENCE    the reader's mark becomes visible only after its
 *                       read of the flag, as a plain store does.
 */

#define READERS 2
#define HOLDERS 2
#define SLOTS 1
#define ROUNDS 2

bit bypass = 1;     /* the fork handlers are registered */
bit slot[SLOTS];
byte mutex = 0;     /* 0: free; otherwise the owner's _pid + 1 */
byte walking = 0;   /* readers inside a walk */
byte holding = 0;   /* threads that hold the lists */

inline take_mutex() {
    atomic { mutex == 0 -> mutex = _pid + 1 }
}

inline hold(depth) {
    if
    :: depth > 0 -> depth++
    :: else ->
        take_mutex();
        bypass = 0;
        i = 0;
        do
        :: i < SLOTS -> (slot[i] == 0); i++
        :: else -> break
        od;
        depth = 1;
        holding++
    fi
}

inline release(depth) {
    assert(depth > 0);
    depth--;
    if
    :: depth == 0 ->
        holding--;
        bypass = 1;
        mutex = 0
    :: else -> skip
    fi
}

/* A walk by a thread that does not hold the lists. */
inline walk() {
    walking++;
    walking--
}

/* error_message: a holder reads directly, others mark or queue. */
inline read(depth, s) {
    if
    :: depth > 0 -> skip
    :: else ->
        marked = 0;
        if
        :: bypass ->
#ifdef FAULT_NO_FENCE
            old = slot[s];
            if
            :: old == 0 -> seen = bypass; slot[s] = 1
            :: else -> skip
            fi;
#else
            atomic { old = slot[s]; slot[s] = 1 };
            seen = bypass;
#endif
#ifdef FAULT_NO_RECHECK
            seen = 1;
#endif
            if
            :: old == 0 && seen -> marked = 1; walk(); slot[s] = 0
            :: old == 0 && !seen -> slot[s] = 0
            :: else -> skip
            fi
        :: else -> skip
        fi;
        if
        :: !marked -> take_mutex(); walk(); mutex = 0
        :: else -> skip
        fi
    fi
}

proctype reader(byte s) {
    byte round = 0;
    byte depth = 0;
    bit old, seen, marked;
    do
    :: round < ROUNDS -> read(depth, s); round++
    :: else -> break
    od
}

/* et_list_lock twice, a lookup and a registration inside, two releases. */
proctype holder() {
    byte round = 0;
    byte depth = 0;
    byte i;
    bit old, seen, marked;
    do
    :: round < ROUNDS ->
        hold(depth);
        hold(depth);
        assert(mutex == _pid + 1);
        read(depth, 0);
        hold(depth);
        release(depth);
        release(depth);
        release(depth);
        round++
    :: else -> break
    od
}

active proctype monitor() {
    do
    :: assert(holding <= 1 && !(holding > 0 && walking > 0))
    od
}

init {
    byte n;
    atomic {
        n = 0;
        do
        :: n < READERS -> run reader(n % SLOTS); n++
        :: else -> break
        od;
        n = 0;
        do
        :: n < HOLDERS -> run holder(); n++
        :: else -> break
        od
    }
}
