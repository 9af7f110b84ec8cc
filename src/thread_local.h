// SPDX-License-Identifier: MIT
// SNAG_THREAD_LOCAL: the one way the library declares a thread-local
// variable (the texts that error_message and error_table_name build, the
// lock's depth and slot shift).
//
// TLS model: initial-exec. The default for a library's own variables is
// local-dynamic: every access goes through __tls_get_addr, and when the
// library was loaded with dlopen a thread that already existed gets its
// block on first access, from malloc. That access could then fail, in a
// lookup or a hold that must not fail or allocate. With initial-exec the
// variables live in the static TLS block of every thread at a fixed offset
// from the thread pointer; an access is one load. A library loaded with
// dlopen can use that model because the C library keeps a surplus of static
// TLS for such objects and, at load, sets up the library's part in every
// thread that exists by then. The variables take some forty bytes of that
// surplus; if it were ever exhausted, dlopen itself would fail, never a
// lookup.
#pragma once

#define SNAG_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))
