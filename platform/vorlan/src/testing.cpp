// Controls of the segment database for tests and hosts.
#include "database.h"
#include "vorlan_testing.h"

namespace vorlan::testing {

// Tests and hosts reach the shared database through these functions to reset it, dump it and read
// its logs and stack depths. Most simply forward to it. DumpTree comes in two forms: one returns
// the text, the other sets a sink on the database for the length of the dump.
void ResetDatabase() {
    Database::Get().Reset();
    // The font list and its search live in globals outside the database, so they need their own
    // reset.
    ResetFonts();
}

std::string DumpTree(KKey key) {
    const ClassicNumbers classic;
    Database& db = Database::Get();
    std::string out;
    if (const Item* item = db.FindItem(key)) item->Dump(db, out, 0);
    return out;
}

void DumpTree(KKey key, std::ostream& out, const DumpOptions& options) {
    const ClassicNumbers classic;
    Database& db = Database::Get();
    const Item* item = db.FindItem(key);
    if (item == nullptr) return;
    // The destructor clears the sink even if Dump throws, so the database never keeps a pointer to
    // a stream that may be gone.
    struct Restore {
        Database& db;
        ~Restore() { db.dumpSink = {}; }
    } restore{db};
    db.dumpSink = {&out, options};
    std::string text;
    text.reserve(Database::kSpillSize + 4096);
    item->Dump(db, text, 0);
    // Writes whatever the buffer still holds when Dump returns.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<CallRecord> CallLog() { return Database::Get().Calls(); }
void ClearCallLog() { Database::Get().ClearCalls(); }
std::vector<std::string> Errors() { return Database::Get().Errors(); }
void ClearErrors() { Database::Get().ClearErrors(); }
bool PrintErrors(bool on) { return vorlan::SetPrintingErrors(on); }
void RunOutOfMemoryAfter(long long items) { Database::Get().RunOutOfMemoryAfter(items); }
bool RanOutOfMemory() { return Database::Get().RanOutOfMemory(); }
int OpenDepth() { return static_cast<int>(Database::Get().openStack.size()); }
int SearchDepth() { return static_cast<int>(Database::Get().searches.size()); }

}  // namespace vorlan::testing
