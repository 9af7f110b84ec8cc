// SPDX-License-Identifier: MIT
/*
 * snag.hpp - the library for C++17 and later: error codes as std::error_code
 * and table registrations that undo themselves. Header-only, over snag.h.
 *
 * The names live in namespace libsnag, as a namespace snag would clash with
 * the function snag of snag.h.
 */
#ifndef SNAG_HPP
#define SNAG_HPP

#include <snag.h>

#include <climits>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

// One category per process: category() and its object keep default
// visibility even in code built with -fvisibility=hidden, so that every
// shared object and the program share one instance, as std::error_code
// compares categories by address.
#if defined(__GNUC__) || defined(__clang__)
#define SNAG_HPP_SHARED __attribute__((visibility("default")))
#else
#define SNAG_HPP_SHARED
#endif

namespace libsnag {

namespace detail {

class SNAG_HPP_SHARED snag_category final : public std::error_category {
  public:
    const char *name() const noexcept override { return "snag"; }

    // The text is copied at once: error_message may hand back a buffer of
    // this thread that its next unknown code overwrites.
    std::string message(int value) const override {
        return error_message(static_cast<error_code>(value));
    }

    // Codes 0..255 are the system's error numbers, so they compare equal to
    // the std::errc of the same number.
    std::error_condition default_error_condition(int value) const noexcept override {
        if (value >= 0 && value <= 255) {
            return {value, std::generic_category()};
        }
        return {value, *this};
    }
};

} // namespace detail

/* The category of codes made by make_error_code; its name() is "snag". */
SNAG_HPP_SHARED inline const std::error_category &category() noexcept {
    static const detail::snag_category instance;
    return instance;
}

/*
 * The std::error_code of a code. std::error_code holds an int, so only the
 * code's bits 0..31 are kept. They are all that a table code's lookup and
 * name use: the offset (bits 0..7), the table's identity (bits 8..23) and
 * its name (bits 8..31). So message() gives the same text as error_message
 * of the whole code, and the value's table part names the same table,
 * whatever bits 32..63 held; a value with bit 31 set is negative. Only a
 * code whose bits 8..31 are all zero but whose bits 32..63 are not loses its
 * table part: it becomes the system error number of its offset.
 */
inline std::error_code make_error_code(error_code code) noexcept {
    static_assert(sizeof(int) == 4 && INT_MIN == -INT_MAX - 1, "int is 32-bit two's complement");
    // Bits 0..31 read as a 32-bit two's complement number, without relying
    // on how a narrowing conversion treats values out of range.
    const auto low = static_cast<std::uint32_t>(code);
    const int value = low <= static_cast<std::uint32_t>(INT_MAX)
                          ? static_cast<int>(low)
                          : static_cast<int>(low - 0x80000000u) + INT_MIN;
    return {value, category()};
}

/*
 * Registers an error table with add_error_table for as long as it lives and
 * removes it with remove_error_table when it goes. The table must outlive
 * the registration. Never throws: a failed registration shows in error(),
 * and then nothing is removed later.
 *
 * Removal goes by the table's base: it removes the most recently registered
 * table with that base, which is this one unless another table of the same
 * base was registered after it and is still registered.
 */
class table_registration {
  public:
    // Registers nothing.
    table_registration() noexcept = default;

    explicit table_registration(const error_table &table) noexcept
        : error_(make_error_code(add_error_table(&table))) {
        if (!error_) {
            table_ = &table;
        }
    }

    ~table_registration() { reset(); }

    table_registration(const table_registration &) = delete;
    table_registration &operator=(const table_registration &) = delete;

    table_registration(table_registration &&other) noexcept
        : table_(std::exchange(other.table_, nullptr)), error_(std::exchange(other.error_, {})) {}

    // Removes this object's table, then takes over the other's.
    table_registration &operator=(table_registration &&other) noexcept {
        if (this != &other) {
            reset();
            table_ = std::exchange(other.table_, nullptr);
            error_ = std::exchange(other.error_, {});
        }
        return *this;
    }

    // Whether a table is registered through this object.
    bool registered() const noexcept { return table_ != nullptr; }

    // The registered table, or null.
    const error_table *table() const noexcept { return table_; }

    // Why the registration failed (ENOMEM, or the lock's errno); empty when
    // it succeeded or nothing was asked for.
    std::error_code error() const noexcept { return error_; }

    // Removes the table now; returns remove_error_table's result (ENOENT
    // when something else removed it already), or an empty code when
    // nothing was registered.
    std::error_code reset() noexcept {
        if (table_ == nullptr) {
            return {};
        }
        const error_table *table = std::exchange(table_, nullptr);
        return make_error_code(remove_error_table(table));
    }

  private:
    const error_table *table_ = nullptr;
    std::error_code error_;
};

} // namespace libsnag

#undef SNAG_HPP_SHARED

#endif /* SNAG_HPP */
