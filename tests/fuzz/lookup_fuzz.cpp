// SPDX-License-Identifier: MIT
// error_message and error_table_name over tables that the input builds: in
// the static list, registered in the dynamic list, in both, or registered
// twice; with bases that clash in their identity bits, counts of every sign
// and, at times, a translator. Every answer is checked against a plain model
// of the lookup.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include <snag.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using snag_fuzz::fuzz_input;

constexpr std::size_t max_tables = 8;
constexpr std::size_t max_codes = 64;
constexpr std::size_t max_texts = 4;
// Offsets are 0..255, so no lookup can reach further into a table.
constexpr std::int32_t reachable_entries = 256;

struct fuzz_table {
    // Exactly as many entries as a lookup may read, so that the address
    // sanitizer sees any read beyond them.
    std::vector<const char *> messages;
    error_table record{};
    et_list static_node{};
};

// Bits 8..31 of value as a name, written out here without the library.
std::string name_of(error_code value) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    const std::uint32_t fields = static_cast<std::uint32_t>(value) >> 8;
    std::string name;
    for (int shift = 18; shift >= 0; shift -= 6) {
        if (const std::uint32_t position = (fields >> shift) & 63; position != 0) {
            name += alphabet[position - 1];
        }
    }
    return name;
}

// A translation that can be told from the original: the text without its
// first character.
const char *drop_first(const char *text) {
    return text[0] != '\0' ? text + 1 : text;
}

bool same_identity(error_code table_part, const error_table &table) {
    return ((table_part ^ table.base) & 0xFFFFFF) == 0;
}

// The first table of the list with the code's identity decides.
const char *model_search(const std::vector<const error_table *> &list, error_code table_part,
                         int offset, bool &decided) {
    for (const error_table *table : list) {
        if (same_identity(table_part, *table)) {
            decided = offset < table->count;
            return decided ? table->messages[offset] : nullptr;
        }
    }
    decided = false;
    return nullptr;
}

class lookup_scene {
  public:
    explicit lookup_scene(fuzz_input &input) {
        for (std::size_t i = 0, n = input.choice(max_texts + 1); i < n; ++i) {
            texts_.push_back(input.text(64));
        }
        texts_.emplace_back("");
        const std::size_t table_count = input.choice(max_tables + 1);
        for (std::size_t i = 0; i < table_count; ++i) {
            add_table(input, tables_[i]);
        }
        if (input.choice(2) == 1) {
            set_snag_gettext(drop_first);
            translating_ = true;
        }
    }

    ~lookup_scene() {
        for (auto table = registered_.rbegin(); table != registered_.rend(); ++table) {
            FUZZ_CHECK(remove_error_table(*table) == 0);
        }
        FUZZ_CHECK(_et_dynamic_list == nullptr);
        if (!registered_.empty()) {
            FUZZ_CHECK(remove_error_table(registered_.front()) == ENOENT);
        }
        _et_list = nullptr;
        set_snag_gettext(nullptr);
    }

    lookup_scene(const lookup_scene &) = delete;
    lookup_scene &operator=(const lookup_scene &) = delete;

    // A code that often hits one of the tables, or misses it narrowly.
    error_code code(fuzz_input &input) const {
        const unsigned how = input.choice(4);
        const std::uint8_t offset = input.byte();
        if (how == 0 || table_count_ == 0) {
            return input.take<error_code>();
        }
        const error_code base = tables_[input.choice(table_count_)].record.base;
        if (how == 1) {
            return (base & ~error_code{0xFF}) | offset;
        }
        if (how == 2) { // the same identity bits, other bits above them
            return (base & 0xFFFF00) | (input.take<error_code>() & ~error_code{0xFFFFFF}) | offset;
        }
        return offset;
    }

    void check(error_code code) const {
        const int offset = static_cast<int>(code & 0xFF);
        const error_code table_part = code & ~error_code{0xFF};
        const std::string name = error_table_name(code);
        FUZZ_CHECK(name == name_of(code));

        const char *text = error_message(code);
        FUZZ_CHECK(text != nullptr);
        if (table_part == 0) {
            const std::string system_text = text;
            FUZZ_CHECK(system_text == std::strerror(offset));
            return;
        }
        bool decided = false;
        const char *expected = model_search(static_list_, table_part, offset, decided);
        if (!decided) {
            expected = model_search(dynamic_list_, table_part, offset, decided);
        }
        if (decided) {
            FUZZ_CHECK(text == (translating_ ? drop_first(expected) : expected));
        } else {
            const std::string fallback =
                "Unknown code " + name_of(table_part) + " " + std::to_string(offset);
            FUZZ_CHECK(fallback == text);
        }
    }

  private:
    void add_table(fuzz_input &input, fuzz_table &table) {
        error_code base = input.take<error_code>();
        switch (input.choice(3)) {
        case 0: // a proper base: low 8 bits clear
            base &= ~error_code{0xFF};
            break;
        case 1: // another table's identity with other high bits
            if (table_count_ > 0) {
                const error_code other = tables_[input.choice(table_count_)].record.base;
                base = (base & ~error_code{0xFFFFFF}) | (other & 0xFFFFFF);
            }
            break;
        default: // any base, low bits included
            break;
        }
        const auto count = input.take<std::int32_t>();
        const std::int32_t entries = count < 0                   ? 0
                                     : count < reachable_entries ? count
                                                                 : reachable_entries;
        for (std::int32_t i = 0; i < entries; ++i) {
            table.messages.push_back(
                texts_[input.choice(static_cast<unsigned>(texts_.size()))].c_str());
        }
        // A table without entries still has an array: null messages are
        // refused.
        static const char *const no_entries[] = {nullptr};
        table.record = {table.messages.empty() ? no_entries : table.messages.data(), base, count};
        ++table_count_;

        const unsigned where = input.choice(4); // static, dynamic, both, dynamic twice
        if (where == 0 || where == 2) {
            table.static_node = {nullptr, &table.record};
            *static_end_ = &table.static_node;
            static_end_ = &table.static_node.next;
            static_list_.push_back(&table.record);
        }
        for (int times = where == 3 ? 2 : where != 0 ? 1 : 0; times > 0; --times) {
            FUZZ_CHECK(add_error_table(&table.record) == 0);
            registered_.push_back(&table.record);
            dynamic_list_.insert(dynamic_list_.begin(), &table.record);
        }
    }

    std::vector<std::string> texts_;
    std::array<fuzz_table, max_tables> tables_;
    unsigned table_count_ = 0;
    et_list **static_end_ = &_et_list;
    std::vector<const error_table *> static_list_;
    std::vector<const error_table *> dynamic_list_; // newest first
    std::vector<const error_table *> registered_;   // oldest first
    bool translating_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_input input(data, size);
    const lookup_scene scene(input);
    for (std::size_t i = 0; i < max_codes && !input.empty(); ++i) {
        scene.check(scene.code(input));
    }
    return 0;
}
