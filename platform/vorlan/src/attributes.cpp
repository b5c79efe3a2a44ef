// Attributes of the open segment.
#include "database.h"
#include "vorlan_attributes.h"

#include <cctype>

using vorlan::Database;
using vorlan::OptionList;
using vorlan::Segment;

namespace {

// The option-text attributes, so that one pair of functions serves all of them.
template <OptionList Segment::*List>
void SetList(const char* list, const char* caller) {
    // The field is chosen by the member pointer in the template argument, so each public setter
    // names its attribute at compile time. A null list is merged as an empty text, and without an
    // open segment OpenSegment has already reported the error and nothing is merged.
    if (Segment* s = Database::Get().OpenSegment(caller)) (s->*List).Merge(list ? list : "");
}

template <OptionList Segment::*List>
void ShowList(char* list, int room, const char* caller) {
    // Without an open segment the call still goes on to CopyOut, with an empty text, instead of
    // returning early.
    Segment* s = Database::Get().OpenSegment(caller);
    vorlan::CopyOut(s ? (s->*List).Text() : std::string(), list, room);
}

}  // namespace

KC_API void KC_Set_Visibility(const char* list) {
    SetList<&Segment::visibility>(list, "KC_Set_Visibility");
}
KC_API void KC_Set_Heuristics(const char* list) {
    SetList<&Segment::heuristics>(list, "KC_Set_Heuristics");
}
KC_API void KC_Set_Rendering_Options(const char* list) {
    SetList<&Segment::renderingOptions>(list, "KC_Set_Rendering_Options");
}
KC_API void KC_Show_Visibility(char* list, int room) {
    ShowList<&Segment::visibility>(list, room, "KC_Show_Visibility");
}
KC_API void KC_Show_Heuristics(char* list, int room) {
    ShowList<&Segment::heuristics>(list, room, "KC_Show_Heuristics");
}
KC_API void KC_Show_Rendering_Options(char* list, int room) {
    ShowList<&Segment::renderingOptions>(list, room, "KC_Show_Rendering_Options");
}

KC_API void KC_Set_Handedness(const char* value) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_Handedness");
    if (!s) return;
    std::string v(vorlan::Trim(value ? value : ""));
    // The word is checked before anything is stored, so a wrong one leaves the earlier setting as
    // it was.
    if (!vorlan::EqualNoCase(v, "left") && !vorlan::EqualNoCase(v, "right")) {
        db.Error("KC_Set_Handedness: \"" + v + "\" is neither left nor right");
        return;
    }
    // The value is kept in lower case, so " LEFT " is stored as "left". The cast to unsigned char
    // matters because std::tolower is undefined for negative char values.
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    s->handedness = v;
}

KC_API void KC_Show_Handedness(char* value, int room) {
    Segment* s = Database::Get().OpenSegment("KC_Show_Handedness");
    vorlan::CopyOut(s && s->handedness ? *s->handedness : std::string(), value, room);
}

KC_API void KC_Set_Modelling_Matrix(const float matrix[16]) {
    Database& db = Database::Get();
    // An opened geometry (a reference) takes the matrix instead of the open segment.
    vorlan::Item* geometry = db.OpenGeometryItem();
    // OpenSegment is asked only when no geometry is open, since it reports an error when the stack
    // is empty.
    Segment* s = geometry ? nullptr : db.OpenSegment("KC_Set_Modelling_Matrix");
    if (!s && !geometry) return;
    if (!matrix) {
        db.Error("KC_Set_Modelling_Matrix: no matrix");
        return;
    }
    std::array<float, 16> m;
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
    if (geometry) {
        geometry->modellingMatrix = m;
        return;
    }
    s->modellingMatrix = m;
    // Any double matrix kept from before would no longer belong to the one just set, so it is
    // dropped in the same step.
    s->modellingMatrixDouble.reset();
}

KC_API void KC_Show_Modelling_Matrix(float matrix[16]) {
    Database& db = Database::Get();
    vorlan::Item* item = db.OpenGeometryItem();
    if (!item) item = db.OpenSegment("KC_Show_Modelling_Matrix");
    if (!matrix) return;
    // The identity is written first and serves as the answer when no matrix is set or nothing is
    // open. In a 4 by 4 matrix the indices 0, 5, 10 and 15 are the diagonal, which is what i % 5
    // == 0 selects.
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    if (item && item->modellingMatrix)
        for (int i = 0; i < 16; ++i) matrix[i] = (*item->modellingMatrix)[i];
}

KC_API void KC_UnSet_Modelling_Matrix(void) {
    if (Segment* s = Database::Get().OpenSegment("KC_UnSet_Modelling_Matrix")) {
        s->modellingMatrix.reset();
        s->modellingMatrixDouble.reset();
    }
}
