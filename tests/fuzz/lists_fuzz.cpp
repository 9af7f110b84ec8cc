// SPDX-License-Identifier: MIT
// The caller-owned lists: a script of initialize_error_table_r,
// free_error_table and lookups, with bases up to the ends of the 64-bit range
// and counts of every sign. snag_right is checked against a plain model;
// snag_right_r is called with every length from 0 up to past the text, in a
// buffer with a guard behind it, and must write nothing beyond `length`,
// always terminate and zero-fill the rest.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include <snag.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNAG_FUZZ_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define SNAG_FUZZ_ASAN 1
#endif
#ifdef SNAG_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using snag_fuzz::fuzz_input;

constexpr std::size_t max_arrays = 4;
constexpr std::size_t max_entries = 48;
constexpr std::size_t max_texts = 6;
constexpr std::size_t max_steps = 64;
constexpr std::size_t guard = 16;
constexpr char untouched = 0x5A;

// Wide enough for the sum of any base and count.
__extension__ typedef __int128 wide_int;

struct model_entry {
    const char *const *messages;
    error_code base;
    std::int32_t count;
};

// base <= code < base + count, in exact arithmetic.
bool covers(const model_entry &entry, error_code code) {
    const wide_int offset = static_cast<wide_int>(code) - entry.base;
    return offset >= 0 && offset < entry.count;
}

class list_script {
  public:
    explicit list_script(fuzz_input &input) {
        for (std::size_t i = 0, n = input.choice(max_texts) + 1; i < n; ++i) {
            texts_.push_back(input.text(300));
        }
        arrays_.resize(input.choice(max_arrays) + 1);
        for (std::vector<const char *> &array : arrays_) {
            // Exactly the entries that the array has, for the address sanitizer.
            array.resize(input.choice(max_entries + 1));
            for (const char *&text : array) {
                text = texts_[input.choice(static_cast<unsigned>(texts_.size()))].c_str();
            }
        }
    }

    ~list_script() { free_error_table(head_); }

    list_script(const list_script &) = delete;
    list_script &operator=(const list_script &) = delete;

    void step(fuzz_input &input) {
        switch (input.choice(5)) {
        case 0:
        case 1:
            add(input);
            break;
        case 2:
            free_error_table(head_);
            head_ = nullptr;
            model_.clear();
            break;
        default:
            look_up(code(input));
            break;
        }
    }

  private:
    void add(fuzz_input &input) {
        const std::vector<const char *> &array =
            arrays_[input.choice(static_cast<unsigned>(arrays_.size()))];
        const auto size = static_cast<std::int32_t>(array.size());
        auto count = input.take<std::int32_t>();
        if (count > size) { // never more entries than the array has
            count %= size + 1;
        }
        const error_code base = edge_value(input);
        initialize_error_table_r(&head_, array.data(), count, base);

        // An empty array may have no address at all; a null array adds nothing.
        bool present = array.data() == nullptr;
        for (const model_entry &entry : model_) {
            present = present || entry.messages == array.data();
        }
        if (!present) {
            model_.push_back({array.data(), base, count});
        }
        check_list();
    }

    void check_list() const {
        const et_list *node = head_;
        for (const model_entry &entry : model_) {
            FUZZ_CHECK(node != nullptr);
            FUZZ_CHECK(node->table->messages == entry.messages);
            FUZZ_CHECK(node->table->base == entry.base);
            FUZZ_CHECK(node->table->count == entry.count);
            node = node->next;
        }
        FUZZ_CHECK(node == nullptr);
    }

    // Values near zero and near both ends of the range, or anything.
    static error_code edge_value(fuzz_input &input) {
        const auto near = static_cast<error_code>(input.take<std::int8_t>());
        switch (input.choice(4)) {
        case 0:
            return near;
        case 1:
            return std::numeric_limits<error_code>::max() - (near < 0 ? -near : near);
        case 2:
            return std::numeric_limits<error_code>::min() + (near < 0 ? -near : near);
        default:
            return input.take<error_code>();
        }
    }

    // Often just inside or just outside one of the listed tables.
    error_code code(fuzz_input &input) const {
        if (model_.empty() || input.choice(4) == 0) {
            return edge_value(input);
        }
        const model_entry &entry = model_[input.choice(static_cast<unsigned>(model_.size()))];
        const auto delta = static_cast<std::uint64_t>(input.take<std::int8_t>());
        return static_cast<error_code>(static_cast<std::uint64_t>(entry.base) + delta);
    }

    const char *model_text(error_code code) const {
        for (const model_entry &entry : model_) {
            if (covers(entry, code)) {
                return entry
                    .messages[static_cast<std::size_t>(static_cast<wide_int>(code) - entry.base)];
            }
        }
        return nullptr;
    }

    void look_up(error_code code) const {
        const char *expected = model_text(code);
        FUZZ_CHECK(snag_right(head_, code) == expected);
        const std::size_t longest = expected != nullptr ? std::strlen(expected) + 2 : 2;
        for (std::size_t length = 0; length <= longest; ++length) {
            check_copy(code, expected, length);
        }
    }

    void check_copy(error_code code, const char *expected, std::size_t length) const {
        std::vector<char> storage(length + guard, untouched);
        char *buffer = storage.data();
#ifdef SNAG_FUZZ_ASAN
        ASAN_POISON_MEMORY_REGION(buffer + length, guard);
#endif
        char *result = snag_right_r(head_, code, buffer, length);
#ifdef SNAG_FUZZ_ASAN
        ASAN_UNPOISON_MEMORY_REGION(buffer + length, guard);
#endif
        for (std::size_t i = length; i < storage.size(); ++i) {
            FUZZ_CHECK(storage[i] == untouched);
        }
        if (expected == nullptr || length == 0) {
            FUZZ_CHECK(expected != nullptr || result == nullptr);
            FUZZ_CHECK(result == nullptr || result == buffer);
            for (std::size_t i = 0; i < length; ++i) {
                FUZZ_CHECK(storage[i] == untouched);
            }
            return;
        }
        FUZZ_CHECK(result == buffer);
        const std::size_t text_length = std::strlen(expected);
        const std::size_t copied = text_length < length - 1 ? text_length : length - 1;
        FUZZ_CHECK(std::memcmp(buffer, expected, copied) == 0);
        for (std::size_t i = copied; i < length; ++i) {
            FUZZ_CHECK(buffer[i] == '\0');
        }
    }

    std::vector<std::string> texts_;
    std::vector<std::vector<const char *>> arrays_;
    et_list *head_ = nullptr;
    std::vector<model_entry> model_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_input input(data, size);
    list_script script(input);
    for (std::size_t i = 0; i < max_steps && !input.empty(); ++i) {
        script.step(input);
    }
    return 0;
}
