// Option texts: comma-separated "name = value" items as the kit's Set functions take them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

struct OptionItem {
    std::string rawName;   // as given, trimmed, quoting kept
    std::string rawValue;  // as given, trimmed, quoting kept; empty without "="
    std::string name;      // quoting resolved
    std::string value;     // quoting resolved
    bool hasValue = false;
};

// Resolves the kit's character quoting: a backquote makes the next character literal, and a
// backquote right after such a character closes it ("`x" and "`x`" both give "x").
std::string Unquote(std::string_view text);

// Splits an option text into items. Commas and equals signs inside parentheses or after a
// quoting backquote do not separate; empty items are dropped.
std::vector<OptionItem> ParseOptionText(std::string_view text);

bool EqualNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view text);

// Items by name, in the order in which each name first came; a later value replaces.
class OptionList {
public:
    void Merge(std::string_view text);
    bool Remove(std::string_view name);
    const OptionItem* Find(std::string_view name) const;
    bool Empty() const { return m_items.empty(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    const std::vector<OptionItem>& Items() const { return m_items; }
    // "name=value,..." from the raw forms, so that the text parses back to the same items.
    std::string Text() const;

private:
    std::vector<OptionItem> m_items;
};

}  // namespace vorlan
