/*
 * Turns option texts such as "a=1, b=(2,3)" into named items and keeps lists of them in which a
 * name stands once, letter case aside. ParseOptionText cuts the text at commas and each piece at
 * its first equals sign, both through ScanSeparators, and then has Unquote resolve names and
 * values. Scanning and unquoting both ask QuotedRunEnd where a quotation ends, so they have to
 * agree on the quoting rules. OptionList::Merge feeds parsed items into the list, and Text joins
 * their raw forms again, so one list's text can be merged into another.
 */
#include "option_list.h"

#include <cctype>

namespace vorlan {

// The result is a view into the caller's characters and lives no longer than they do. The casts
// matter because std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Compares byte by byte with the C locale's tolower, so letters encoded in several bytes are not
// folded as a whole.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Quoting in option texts: a backquote quotes the one character after it, a backquote that
// follows that character closing the quote ("a`,`b", "a`,b", "```" for a backquote); a
// backquote followed by two other characters opens a quoted run when a single backquote
// closes it, a doubled backquote inside standing for one ("name = `My``Font`"). The end of
// that run, or npos when the backquote quotes one character.
static size_t QuotedRunEnd(std::string_view text, size_t open) {
    // A backquote straight after the opening one is itself the quoted character, so "``" gives one
    // backquote and not an empty run.
    if (open + 1 < text.size() && text[open + 1] == '`') return std::string_view::npos;
    // A run of one character closes here even if another backquote follows: "`a``b`" is read as
    // two runs and gives "ab", whereas in "`My``Font`" the doubled backquote stays inside.
    if (open + 2 < text.size() && text[open + 2] == '`') return open + 2;  // "`c`"
    for (size_t j = open + 1; j < text.size(); ++j) {
        if (text[j] != '`') continue;
        if (j + 1 < text.size() && text[j + 1] == '`') {
            ++j;
            continue;
        }
        return j;
    }
    return std::string_view::npos;
}

std::string Unquote(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '`') {
            out += text[i];
            continue;
        }
        if (const size_t end = QuotedRunEnd(text, i); end != std::string_view::npos) {
            for (size_t j = i + 1; j < end; ++j) {
                out += text[j];
                if (text[j] == '`') ++j;  // the doubled backquote stands for one
            }
            i = end;
            continue;
        }
        if (i + 1 >= text.size()) break;  // a lone backquote at the end quotes nothing
        out += text[++i];
        if (i + 1 < text.size() && text[i + 1] == '`') ++i;  // closing backquote
    }
    return out;
}

namespace {

// Calls cut(position) for every separator character that is not quoted or parenthesised.
template <typename Cut>
void ScanSeparators(std::string_view text, char separator, Cut cut) {
    // A closing parenthesis without an opening one is ignored, so depth never goes below zero; an
    // unclosed opening one hides the separators after it, and "a(b,c" stays one piece.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '`') {
            // Steps over a quotation exactly as Unquote reads it; if the two differed, a separator
            // could be cut out of the middle of a quoted text.
            if (const size_t end = QuotedRunEnd(text, i); end != std::string_view::npos) {
                i = end;
            } else if (i + 1 < text.size()) {
                ++i;
                if (i + 1 < text.size() && text[i + 1] == '`') ++i;
            }
            continue;
        }
        if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if (c == separator && depth == 0 && !cut(i)) return;
    }
}

}  // namespace

std::vector<OptionItem> ParseOptionText(std::string_view text) {
    std::vector<OptionItem> items;
    std::vector<std::string_view> pieces;
    size_t start = 0;
    ScanSeparators(text, ',', [&](size_t at) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
        return true;
    });
    // The last comma leaves a rest that no cut has delivered; a text without commas is this one
    // piece.
    pieces.push_back(text.substr(start));

    for (std::string_view piece : pieces) {
        piece = Trim(piece);
        if (piece.empty()) continue;
        size_t equals = std::string_view::npos;
        // Returning false stops the scan at the first equals sign, so "a=b=c" has the name "a" and
        // the value "b=c".
        ScanSeparators(piece, '=', [&](size_t at) {
            equals = at;
            return false;
        });
        OptionItem item;
        if (equals == std::string_view::npos) {
            item.rawName = std::string(piece);
        } else {
            // Trimming comes before unquoting, so blanks inside a quoted run survive: "a = ` x`"
            // gives the value " x".
            item.rawName = std::string(Trim(piece.substr(0, equals)));
            item.rawValue = std::string(Trim(piece.substr(equals + 1)));
            item.hasValue = true;
        }
        item.name = Unquote(item.rawName);
        item.value = Unquote(item.rawValue);
        // A piece such as "=3" has no name to be found by and is dropped along with its value.
        if (item.name.empty()) continue;
        items.push_back(std::move(item));
    }
    return items;
}

void OptionList::Merge(std::string_view text) {
    for (OptionItem& item : ParseOptionText(text)) {
        OptionItem* existing = nullptr;
        for (OptionItem& have : m_items) {
            if (EqualNoCase(have.name, item.name)) {
                existing = &have;
                break;
            }
        }
        // The whole item is replaced at its old place, raw forms and hasValue included. Merging
        // "A=1,b=2,a=3" into an empty list therefore leaves "a=3,b=2", and a later bare "a" would
        // take the value away.
        if (existing) *existing = std::move(item);
        else m_items.push_back(std::move(item));
    }
}

// Merge keeps names unique, so the first match is the sole one. Returning at once also avoids
// using the iterator that erase has invalidated.
bool OptionList::Remove(std::string_view name) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (EqualNoCase(it->name, name)) {
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

// The pointer goes into m_items; do not keep it across a Merge or Remove.
const OptionItem* OptionList::Find(std::string_view name) const {
    for (const OptionItem& item : m_items)
        if (EqualNoCase(item.name, name)) return &item;
    return nullptr;
}

std::string OptionList::Text() const {
    std::string text;
    for (const OptionItem& item : m_items) {
        if (!text.empty()) text += ',';
        text += item.rawName;
        // hasValue, not an empty value, decides about the equals sign, so "a" and "a=" stay
        // distinct.
        if (item.hasValue) {
            text += '=';
            text += item.rawValue;
        }
    }
    return text;
}

}  // namespace vorlan
