// Conditional styles and cutting planes: items of the open segment. The dump names a style by
// its segment's path and condition, and a cutting plane by its coefficients.
#include "database.h"
#include "geometry_items.h"
#include "vorlan_styles.h"

#include <memory>
#include <string>

namespace vorlan {
namespace {

// Conditional styles and cutting planes are added to the open segment and read back by key. Each
// insert function builds its item, hands ownership to AddItem and returns the new key, or -1 when
// there is nothing to add to. The show functions use dynamic_cast, so the key of another kind of
// item is treated like an unknown one. A style keeps the key of its segment, not a pointer, and
// looks it up again at each use.
struct ConditionalStyle : Item {
    KKey style = -1;
    std::string condition;

    const char* TypeWord() const override { return "style"; }
    void Dump(const Database& db, std::string& out, int depth) const override {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += "conditional style ";
        // The style's segment may be gone by the time of the dump, so the key is checked before
        // its path is asked for.
        out += db.FindSegment(style) ? "\"" + db.PathName(style) + "\"" : std::string("(missing)");
        out += " if \"" + condition + "\"\n";
    }
};

struct CuttingPlane : Item {
    float coefficients[4] = {0, 0, 0, 0};

    const char* TypeWord() const override { return "cutting plane"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        Line(out, depth, "cutting plane " + Numbers(coefficients, 4));
    }
};

}  // namespace
}  // namespace vorlan

using vorlan::Database;

KC_API KKey KC_Conditional_Style_By_Key(KKey style, const char* condition) {
    Database& db = Database::Get();
    // Checked before the open segment is fetched, so that a style is never added with a key that
    // names no segment at that moment.
    if (!db.FindSegment(style)) {
        db.Error("KC_Conditional_Style_By_Key: no segment with key " + std::to_string(style));
        return -1;
    }
    vorlan::Segment* open = db.OpenSegment("KC_Conditional_Style_By_Key");
    if (!open) return -1;
    auto item = std::make_unique<vorlan::ConditionalStyle>();
    item->style = style;
    item->condition = condition ? condition : "";
    return db.AddItem(*open, std::move(item)).key;
}

KC_API bool KC_Show_Conditional_Style(KKey key, char* style, int styleRoom, char* condition, int conditionRoom) {
    Database& db = Database::Get();
    const auto* item = dynamic_cast<const vorlan::ConditionalStyle*>(db.FindItem(key));
    // Both texts are filled before the error is reported, so an unknown key leaves them empty. A
    // style whose segment no longer exists also shows an empty path, yet the call returns true.
    vorlan::CopyOut(item && db.FindSegment(item->style) ? db.PathName(item->style) : std::string(), style, styleRoom);
    vorlan::CopyOut(item ? item->condition : std::string(), condition, conditionRoom);
    if (!item) db.Error("KC_Show_Conditional_Style: no style with key " + std::to_string(key));
    return item != nullptr;
}

KC_API KKey KC_Insert_Cutting_Plane(double a, double b, double c, double d) {
    Database& db = Database::Get();
    vorlan::Segment* open = db.OpenSegment("KC_Insert_Cutting_Plane");
    if (!open) return -1;
    auto item = std::make_unique<vorlan::CuttingPlane>();
    // Coefficients are stored as float, so what KC_Show_Cutting_Plane returns can differ from the
    // doubles given here by rounding.
    item->coefficients[0] = static_cast<float>(a);
    item->coefficients[1] = static_cast<float>(b);
    item->coefficients[2] = static_cast<float>(c);
    item->coefficients[3] = static_cast<float>(d);
    return db.AddItem(*open, std::move(item)).key;
}

KC_API bool KC_Show_Cutting_Plane(KKey key, float* a, float* b, float* c, float* d) {
    Database& db = Database::Get();
    const auto* item = dynamic_cast<const vorlan::CuttingPlane*>(db.FindItem(key));
    // The outputs stay untouched on this path, unlike those of KC_Show_Conditional_Style.
    if (!item) {
        db.Error("KC_Show_Cutting_Plane: no cutting plane with key " + std::to_string(key));
        return false;
    }
    float* out[4] = {a, b, c, d};
    // A null pointer means that the caller doesn't want that coefficient.
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = item->coefficients[i];
    return true;
}
