// Controls of the kit's segment database for tests and hosts; the system never calls them.
#pragma once

#include "vorlan_base.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vorlan::testing {

// One recorded call whose order matters (optimisation requests and the like).
struct CallRecord {
    std::string function;
    std::string segment;  // path name of the key (stable across runs)
    std::string text;
};

#define KC_TESTING_API __attribute__((visibility("default")))

// Deletes every segment, closes everything, ends every search and clears both logs.
KC_TESTING_API void ResetDatabase();
// Canonical text of the subtree under the key: names, attributes, options, user data,
// items; no key numbers. Empty for an unknown key.
KC_TESTING_API std::string DumpTree(KKey key);

struct DumpOptions {
    // A shell with more points than this prints its counts, bounds and checksums instead of
    // every vertex and face; negative prints every shell whole.
    long long shellSummaryAbove = -1;
};
// The same text written to the stream as it is made, so that a large tree is never held whole.
KC_TESTING_API void DumpTree(KKey key, std::ostream& out, const DumpOptions& options = {});
KC_TESTING_API std::vector<CallRecord> CallLog();
KC_TESTING_API void ClearCallLog();
// Misuse of the interface (unknown keys, unbalanced closes ...), one text per fault. Each is
// also printed on standard error as it happens, as the kit's default error handler does;
// PrintErrors(false) keeps them to this list (a test that expects misuse), and answers the
// previous setting. A database reset leaves the setting as it is.
KC_TESTING_API std::vector<std::string> Errors();
KC_TESTING_API void ClearErrors();
KC_TESTING_API bool PrintErrors(bool on);
// Keeps misuse off standard error while it lives (tests read it through Errors()).
class QuietErrors {
public:
    QuietErrors() : m_previous(PrintErrors(false)) {}
    ~QuietErrors() { PrintErrors(m_previous); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    bool m_previous;
};
// Memory running out inside the kit: once `items` more segments and items (geometry, includes,
// styles) were made, making the next one throws std::bad_alloc, as an allocation that finds no
// memory does; the database stays as it was before that call. Later calls find memory again.
// Negative lifts it, as ResetDatabase does; RanOutOfMemory answers whether it happened.
KC_TESTING_API void RunOutOfMemoryAfter(long long items);
KC_TESTING_API bool RanOutOfMemory();
// Depth of the open-segment stack and of the search stack.
KC_TESTING_API int OpenDepth();
KC_TESTING_API int SearchDepth();

// Replaces the kit's font list: full names ("Arial-Bold") with their family names. The
// database reset restores the kit's own list.
KC_TESTING_API void SetFonts(const std::vector<std::pair<std::string, std::string>>& fonts);

}  // namespace vorlan::testing
