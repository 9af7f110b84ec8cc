/* SPDX-License-Identifier: MIT */
/*
 * snag.h - one common way to describe errors.
 *
 * An error is a signed 64-bit code. Its low 8 bits are the offset, the rest
 * is the table part. Codes 0..255 are the system's error numbers; every other
 * code belongs to the error table whose base agrees with its table part in
 * bits 8..23.
 *
 * Stability: everything declared in this header is the stable interface of
 * libsnag.so.0. Record layouts, type signatures and the meaning of every
 * result stay as they are for the life of that SONAME; a change to any of
 * them comes with a new SONAME. Nothing else about the library (its internal
 * symbols, its buffers, the order of its calls) may be relied on.
 *
 * Texts handed back are never allocated for the caller: they point into the
 * caller's tables, into the C library or into a buffer of the library that
 * belongs to the calling thread. The caller must neither change nor free
 * them.
 */
#ifndef SNAG_H
#define SNAG_H

/* The release this header belongs to. Releases 0.x all keep libsnag.so.0. */
#define SNAG_VERSION_MAJOR 0
#define SNAG_VERSION_MINOR 1
#define SNAG_VERSION_PATCH 0
#define SNAG_VERSION_STRING "0.1.0"

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Help from GCC and Clang for callers: printf checks of report formats, a
 * warning for a null pointer where none is ever valid, and the knowledge
 * that the texts of error_message and error_table_name are never null.
 * None of them changes the ABI. A null table or node is also refused at
 * run time, with EINVAL; the library is built without SNAG_NONNULL so that
 * its compiler keeps those checks.
 */
#if defined(__GNUC__) || defined(__clang__)
#define SNAG_PRINTF_LIKE(fmt, first) __attribute__((format(printf, fmt, first)))
#ifndef SNAG_NONNULL
#define SNAG_NONNULL(position) __attribute__((nonnull(position)))
#endif
#if defined(__has_attribute)
#if __has_attribute(returns_nonnull)
#define SNAG_RETURNS_NONNULL __attribute__((returns_nonnull))
#endif
#elif defined(__GNUC__) && (__GNUC__ > 4 || (__GNUC__ == 4 && __GNUC_MINOR__ >= 9))
#define SNAG_RETURNS_NONNULL __attribute__((returns_nonnull))
#endif
#endif
#ifndef SNAG_PRINTF_LIKE
#define SNAG_PRINTF_LIKE(fmt, first)
#endif
#ifndef SNAG_NONNULL
#define SNAG_NONNULL(position)
#endif
#ifndef SNAG_RETURNS_NONNULL
#define SNAG_RETURNS_NONNULL
#endif

/* A signed 64-bit error number: offset in bits 0..7, table part above. */
typedef int64_t error_code;

/*
 * A table of messages, defined by the caller. The library reads it and never
 * changes, copies or frees it; it must stay valid while it is linked into a
 * list. Entry i of messages is the text of code base + i, for i < count, and
 * is never null.
 */
struct error_table {
    const char *const *messages;
    int64_t base;
    int32_t count;
};

/* A list node: null next ends the list. */
struct et_list {
    struct et_list *next;
    const struct error_table *table;
};

/* Receives every report: origin and format may be null. */
typedef void (*reporter_proc)(const char *origin, error_code code, const char *format,
                              va_list args);

/* Turns a table's text into another text, e.g. a translation; null: none. */
typedef const char *(*translator_proc)(const char *text);

/*
 * The process-wide lists, null when empty. _et_list belongs to the programs
 * and libraries that link nodes into it; the library only reads it.
 * _et_dynamic_list is changed only by the registration functions below.
 * Walk or change either only between et_list_lock() and et_list_unlock():
 * then no lookup of another thread sees them half-way.
 */
extern struct et_list *_et_list;
extern struct et_list *_et_dynamic_list;

/*
 * Bracket around every walk or change of the process-wide lists: a
 * process-wide lock, exclusive against every other thread's lookups and
 * registrations, that the thread holding it may take again; the holder may
 * still call error_message() and register or remove tables. A hold survives
 * fork() in the forking thread. et_list_lock() always returns 0;
 * et_list_unlock() returns 0, or -1 with errno EPERM when the calling thread
 * does not hold the lock.
 */
int et_list_lock(void);
int et_list_unlock(void);

/*
 * The text of a code: the C library's text for codes 0..255, a table's
 * message (through the translator, if one is set and has a text for it), or
 * else a fallback text "Unknown code NAME OFFSET". Never null. The fallback
 * text lives in a buffer of the calling thread that its next fallback
 * overwrites; no other thread's call changes it.
 */
const char *error_message(error_code code) SNAG_RETURNS_NONNULL;

/*
 * The short name (at most four characters) of the table part of value, from
 * its bits 8..31. Lives in a buffer of the calling thread that its next call
 * overwrites; no other thread's call changes it.
 */
const char *error_table_name(error_code value) SNAG_RETURNS_NONNULL;

/*
 * Installs the translator that table messages pass through (null: none) and
 * returns exactly the one it replaced, also when threads swap at once. A
 * translator that returns null leaves the table's own text.
 */
translator_proc set_snag_gettext(translator_proc translator);

/*
 * Registers a table at the head of _et_dynamic_list; the caller's record
 * must outlive the registration. Returns 0, ENOMEM, errno when the lock
 * fails, or EINVAL for a null table or one whose messages are null (nothing
 * changes).
 */
error_code add_error_table(const struct error_table *table) SNAG_NONNULL(1);

/*
 * Removes the most recently registered table whose base equals table->base.
 * Returns 0, ENOENT when none matched, or EINVAL for a null table.
 */
error_code remove_error_table(const struct error_table *table) SNAG_NONNULL(1);

/*
 * Registers node->table as add_error_table does; the node stays the caller's.
 * A null node, or a node whose table is null or has null messages, gives
 * EINVAL.
 */
error_code add_to_error_table(struct et_list *node) SNAG_NONNULL(1);

/*
 * Registers a table of the library's own, filled from the arguments; only
 * messages stays the caller's. Does nothing and returns 0 when messages is
 * null, base is 0 or count is 0. Returns ENOMEM when out of memory.
 */
int init_error_table(const char *const *messages, int64_t base, int32_t count);

/*
 * Reports an error through snag_hook. The default reporter writes one line
 * on stderr: "origin: message detail".
 */
void snag(const char *origin, error_code code, const char *format, ...) SNAG_PRINTF_LIKE(3, 4);
void snag_va(const char *origin, error_code code, const char *format, va_list args)
    SNAG_PRINTF_LIKE(3, 0);

/*
 * The reporter that snag calls; holds the default reporter at load. A null
 * stored here stands for the default reporter, which the next report puts
 * back. The library reads and writes it atomically; prefer the functions
 * below to plain accesses while other threads report.
 */
extern reporter_proc snag_hook;

/*
 * Installs proc (null: the default reporter) and returns the reporter that
 * was in effect (the default reporter if snag_hook held null), exactly the
 * one replaced, also when threads swap at once.
 */
reporter_proc set_snag_hook(reporter_proc proc);

/* Installs the default reporter; returns the one in effect, as set_snag_hook. */
reporter_proc reset_snag_hook(void);

/*
 * Lookups in a list that the caller owns, by whole range:
 * base <= code < base + count. No translator, no system texts, no fallback.
 * snag_right returns the table's own text, or null. snag_right_r copies it
 * into buffer (length bytes, always terminated, the rest zero-filled) and
 * returns buffer, or null, leaving buffer untouched, when no table covers
 * the code or length is 0.
 */
const char *snag_right(const struct et_list *list, error_code code);
char *snag_right_r(const struct et_list *list, error_code code, char *buffer, size_t length);

/*
 * Appends a table of the library's own, filled from the arguments, to the
 * caller's list *head, unless a table with the same messages array is there
 * already. Only messages stays the caller's; a null messages adds nothing.
 * Note the order: count, then base.
 */
void initialize_error_table_r(struct et_list **head, const char *const *messages, int32_t count,
                              int64_t base) SNAG_NONNULL(1);

/*
 * Frees every node of a list built by initialize_error_table_r. The caller
 * resets its head pointer itself.
 */
void free_error_table(struct et_list *list);

#ifdef __cplusplus
}
#endif

#endif /* SNAG_H */
