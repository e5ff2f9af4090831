// MenuManager: the settings page — master volume in six steps, the on-screen control layout,
// the language button, and the key and pad bindings of the level's driving controls.
#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/Language.h"
#include "game/menu/MenuManager.h"
#include "game/menu/MenuUi.h"
#include "game/progress/ProgressKeys.h"

namespace game {

using engine::KeyCode;
using engine::PlayerPrefs;
using namespace menu_ui;

// --- volume ---

void MenuManager::ApplySavedVolume() {
    // Each step is a fifth of full volume, so step 3 gives 0.6. A stored value outside 0 to 5
    // leaves the master volume untouched.
    const int s = PlayerPrefs::GetInt(ProgressKeys::Audio);
    if (s >= 0 && s <= 5) engine::AudioListener::volume = static_cast<float>(s) * 0.2f;
}

void MenuManager::AudioUp() {
    const int s = PlayerPrefs::GetInt(ProgressKeys::Audio);
    // Step 4 still rises to 5, which is full volume; at 5 only the negative sound plays. A value
    // outside 0 to 5 is neither corrected nor answered with a sound.
    if (s >= 0 && s <= 4) {
        PlayClick();
        PlayerPrefs::SetInt(ProgressKeys::Audio, s + 1);
        engine::AudioListener::volume = static_cast<float>(s + 1) * 0.2f;
    } else if (s == 5) {
        PlayNegative();
    }
    UpdateAudioSection();
}

void MenuManager::AudioDown() {
    const int s = PlayerPrefs::GetInt(ProgressKeys::Audio);
    if (s >= 1 && s <= 5) {
        PlayClick();
        PlayerPrefs::SetInt(ProgressKeys::Audio, s - 1);
        // Applied at once as well as saved, so the change is heard without going through
        // ApplySavedVolume. Step 1 goes down to 0, which is silence.
        engine::AudioListener::volume = static_cast<float>(s - 1) * 0.2f;
    } else if (s == 0) {
        PlayNegative();
    }
    UpdateAudioSection();
}

void MenuManager::UpdateAudioSection() {
    const int s = PlayerPrefs::GetInt(ProgressKeys::Audio);
    if (s < 0 || s > 5) return;
    // Lights as many bars as the step: at step 2, bars 0 and 1 get the upgraded colour and the
    // other three do not.
    for (int i = 0; i < 5; ++i) SetColor(audioBar[i], i < s ? upgradedColor : notUpgradedColor);
}

// --- control layout ---

void MenuManager::ControlLeft() {
    PlayClick();
    const int n = PlayerPrefs::GetInt(ProgressKeys::Control);
    // The layouts form a ring numbered 1 to 4, so going left from 1 leads to 4. A stored number
    // outside that range is kept as it is.
    if (n >= 1 && n <= 4) PlayerPrefs::SetInt(ProgressKeys::Control, n == 1 ? 4 : n - 1);
    UpdateControlSection();
}

void MenuManager::ControlRight() {
    PlayClick();
    const int n = PlayerPrefs::GetInt(ProgressKeys::Control);
    if (n >= 1 && n <= 4) PlayerPrefs::SetInt(ProgressKeys::Control, n == 4 ? 1 : n + 1);
    UpdateControlSection();
}

void MenuManager::UpdateControlSection() {
    const int n = PlayerPrefs::GetInt(ProgressKeys::Control);
    if (n < 1 || n > 4) return;
    // Layout numbers start at 1 and the array at 0, so layout 3 shows control[2] and hides the
    // others.
    for (int i = 0; i < 4; ++i) Show(control[i], i == n - 1);
}

// --- language ---

void MenuManager::ChangeLanguage() {
    // language refers to the value in SceneHandoff, so this assignment also changes what the level
    // scene shares. It comes before the refresh of the language objects.
    language = "en";
    CallUpdateLanguages();
}

void MenuManager::CallUpdateLanguages() {
    for (auto& l : langList)
        if (l) l->UpdateLanguage();
}

// --- bindings ---

namespace {

// What a binding button shows: the key's name in the player's words.
std::string KeyLabel(KeyCode k) {
    // Arrows and the first eight pad buttons get short labels and an unbound action gets a dash.
    // Pad buttons 8 and 9 can be captured too and fall through to the engine's own key name.
    switch (k) {
        case KeyCode::None: return "—";
        case KeyCode::UpArrow: return "↑";
        case KeyCode::DownArrow: return "↓";
        case KeyCode::LeftArrow: return "←";
        case KeyCode::RightArrow: return "→";
        case KeyCode::JoystickButton0: return "Pad A";
        case KeyCode::JoystickButton1: return "Pad B";
        case KeyCode::JoystickButton2: return "Pad X";
        case KeyCode::JoystickButton3: return "Pad Y";
        case KeyCode::JoystickButton4: return "Pad LB";
        case KeyCode::JoystickButton5: return "Pad RB";
        case KeyCode::JoystickButton6: return "Pad Back";
        case KeyCode::JoystickButton7: return "Pad Start";
        default: return std::string(engine::KeyName(k));
    }
}

}  // namespace

void MenuManager::BeginRebindKey(BindAction action) {
    PlayClick();
    // Only records the request; PollRebind picks up the key press later. A request already waiting
    // is replaced, since there is just one slot for keys and pad together.
    m_rebind = action;
    m_rebindPad = false;
    UpdateBindings();
}

void MenuManager::BeginRebindPad(BindAction action) {
    // An action without a pad button is refused before anything is stored, so a request already
    // waiting stays in force.
    if (!ControlBindings::HasPadButton(action)) {
        PlayNegative();
        return;
    }
    PlayClick();
    m_rebind = action;
    m_rebindPad = true;
    UpdateBindings();
}

void MenuManager::ResetBindings() {
    PlayClick();
    // Drops a waiting request first; otherwise the next press would overwrite one of the restored
    // defaults.
    m_rebind.reset();
    ControlBindings::ResetToDefaults();
    UpdateBindings();
}

void MenuManager::PollRebind() {
    if (!m_rebind) return;
    using engine::Input;
    // Tested before the scan so that Escape cancels in both modes, pad capture included, and can
    // never be bound here.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        m_rebind.reset();
        UpdateBindings();
        return;
    }
    // The scan relies on the order of KeyCode: the keyboard range runs from just after None to
    // just before Mouse0, which keeps mouse buttons out, and the pad range covers buttons 0 to 9.
    const int first = m_rebindPad ? static_cast<int>(KeyCode::JoystickButton0) : static_cast<int>(KeyCode::None) + 1;
    const int last = m_rebindPad ? static_cast<int>(KeyCode::JoystickButton9) : static_cast<int>(KeyCode::Mouse0) - 1;
    for (int k = first; k <= last; ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (key == KeyCode::Escape || !Input::GetKeyDown(key)) continue;
        // The bindings may refuse the key. The request ends either way, so after the negative
        // sound the player has to choose the action again.
        const bool ok = m_rebindPad ? ControlBindings::SetPad(*m_rebind, key) : ControlBindings::SetKey(*m_rebind, key);
        if (ok)
            PlayPositive();
        else
            PlayNegative();
        m_rebind.reset();
        UpdateBindings();
        // One press settles the request: if several keys go down in the same frame, the one with
        // the lowest code wins.
        return;
    }
}

void MenuManager::UpdateBindings() {
    for (BindAction a : ControlBindings::Actions()) {
        const int i = static_cast<int>(a);
        // Only the waiting action shows the prompt, and only in its key or its pad column
        // according to m_rebindPad; the other labels show the current bindings.
        const bool waiting = m_rebind && *m_rebind == a;
        SetText(bindKeyText[i], waiting && !m_rebindPad ? "请按键…" : KeyLabel(ControlBindings::Key(a)));
        SetText(bindPadText[i], waiting && m_rebindPad ? "请按键…" : KeyLabel(ControlBindings::Pad(a)));
    }
}

}  // namespace game
