/*
 * Empties the whole PlayerPrefs store on Awake if the flag is set, key bindings included.
 */
#include "game/progress/DeleteAllData.h"

#include "engine/core/Debug.h"
#include "engine/store/PlayerPrefs.h"

namespace game {

void DeleteAllData::Awake() {
    if (!isDeleteData) return;
    engine::PlayerPrefs::DeleteAll();
    engine::Debug::Log("Saved progress wiped by DeleteAllData");
}

}  // namespace game
