// Controls of the segment database for tests and hosts.
#include "database.h"
#include "vorlan_testing.h"

namespace vorlan::testing {

void ResetDatabase() {
    Database::Get().Reset();
    ResetFonts();
}

std::string DumpTree(KKey key) {
    Database& db = Database::Get();
    std::string out;
    if (const Item* item = db.FindItem(key)) item->Dump(db, out, 0);
    return out;
}

std::vector<CallRecord> CallLog() { return Database::Get().Calls(); }
void ClearCallLog() { Database::Get().ClearCalls(); }
std::vector<std::string> Errors() { return Database::Get().Errors(); }
void ClearErrors() { Database::Get().ClearErrors(); }
int OpenDepth() { return static_cast<int>(Database::Get().openStack.size()); }
int SearchDepth() { return static_cast<int>(Database::Get().searches.size()); }

}  // namespace vorlan::testing
