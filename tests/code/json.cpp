// SPDX-License-Identifier: MIT
// The flat JSON reader of json.h.
#include "json.h"

#include <cstdlib>

namespace snag_test {

namespace {

class json_reader {
  public:
    explicit json_reader(const std::string &text) : text_(text) {}

    bool take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool at_end() const { return pos_ == text_.size(); }

    std::optional<std::string> string() {
        if (!take('"')) {
            return std::nullopt;
        }
        std::string value;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            const char c = text_[pos_++];
            if (static_cast<unsigned char>(c) < 0x20) {
                return std::nullopt; // controls must be escaped
            }
            if (c != '\\') {
                value += c;
                continue;
            }
            if (pos_ == text_.size()) {
                return std::nullopt;
            }
            const char escape = text_[pos_++];
            if (escape == 'u') {
                if (text_.size() - pos_ < 4) {
                    return std::nullopt;
                }
                const long point = std::strtol(text_.substr(pos_, 4).c_str(), nullptr, 16);
                if (point >= 0x80) {
                    return std::nullopt; // snag-code escapes only controls
                }
                value += static_cast<char>(point);
                pos_ += 4;
            } else if (escape == '"' || escape == '\\' || escape == '/') {
                value += escape;
            } else if (escape == 'n') {
                value += '\n';
            } else if (escape == 't') {
                value += '\t';
            } else {
                return std::nullopt;
            }
        }
        if (!take('"')) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<json_value> value() {
        if (pos_ < text_.size() && text_[pos_] == '"') {
            auto text = string();
            return text ? std::optional<json_value>(*text) : std::nullopt;
        }
        if (text_.compare(pos_, 4, "null") == 0) {
            pos_ += 4;
            return json_value(nullptr);
        }
        const std::size_t start = pos_;
        take('-');
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            ++pos_;
        }
        if (pos_ == start || (pos_ == start + 1 && text_[start] == '-')) {
            return std::nullopt;
        }
        return json_value(std::strtoll(text_.substr(start, pos_ - start).c_str(), nullptr, 10));
    }

  private:
    const std::string &text_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<std::map<std::string, json_value>> parse_flat_object(const std::string &text) {
    json_reader reader(text);
    std::map<std::string, json_value> members;
    if (!reader.take('{')) {
        return std::nullopt;
    }
    if (!reader.take('}')) {
        do {
            const auto key = reader.string();
            if (!key || !reader.take(':')) {
                return std::nullopt;
            }
            const auto value = reader.value();
            if (!value || !members.emplace(*key, *value).second) {
                return std::nullopt;
            }
        } while (reader.take(','));
        if (!reader.take('}')) {
            return std::nullopt;
        }
    }
    if (!reader.at_end()) {
        return std::nullopt;
    }
    return members;
}

} // namespace snag_test
