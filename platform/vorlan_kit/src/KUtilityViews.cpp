// Key paths up to a view and single user options of a segment by key.
#include <cstring>
#include <string>

#include "KBaseView.h"
#include "KUserOptions.h"
#include "KUtility.h"
#include "vorlan.h"

// Writes the path innermost first: keys[0] is the given key, each later entry the owner of the one
// before, and the view's scene key comes last. Without a view, scene is -1, so the climb goes on
// until an owner key is negative. It also stops once room keys are stored, whether or not the
// scene was reached.
int KUtility::CalculateKeyPath(KKey key, KBaseView* view, KKey* keys, int room) {
    if (keys == nullptr || room <= 0) return 0;
    char type[64] = {};
    KC_Show_Key_Type(key, type, sizeof type);
    if (std::strcmp(type, "invalid") == 0) return 0;
    const KKey scene = view != nullptr ? view->GetSceneKey() : -1;
    int count = 0;
    for (KKey k = key; k >= 0 && count < room; k = KC_Show_Owner_Original_Key(k)) {
        keys[count++] = k;
        if (k == scene) break;
    }
    return count;
}

bool KUtility::ShowOneUserOption(KKey segment, const char* which, char* value, std::size_t room) {
    if (value == nullptr || room == 0) return false;
    value[0] = '\0';
    KC_Open_Segment_By_Key(segment);
    KUserOptions option;
    const bool found = option.Show_One_User_Option(which);
    KC_Close_Segment();
    if (!found) return false;
    const std::string text = option.GetData();
    // The terminator needs a place too, so with room 8 a text of 7 characters fits and one of 8
    // fails, leaving value empty.
    if (text.size() >= room) return false;
    std::memcpy(value, text.c_str(), text.size() + 1);
    return true;
}
