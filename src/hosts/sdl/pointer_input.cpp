// The window's mouse and game controllers.
#include "hosts/sdl/pointer_input.h"

#include <algorithm>

namespace platform::sdl {

namespace {

struct ButtonAction {
  SDL_GameControllerButton button;
  platform::PadAction action;
};

// The pad's map (kPadControls tells it): a flag, which can't be lifted,
// only from a shoulder button, away from the thumb's buttons.
constexpr ButtonAction kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, platform::PadAction::Open},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, platform::PadAction::Flag},
    {SDL_CONTROLLER_BUTTON_Y, platform::PadAction::DealAgain},
    {SDL_CONTROLLER_BUTTON_B, platform::PadAction::Back},
};

}  // namespace

// How long after the first look the controllers start.
constexpr int32_t kOpenDelayMilliseconds = 250;

void PointerInput::OpenWhenDue(bool at_once) {
  if (asked_) return;
  const uint32_t now = SDL_GetTicks();
  if (!due_set_) {
    due_set_ = true;
    due_ = now + kOpenDelayMilliseconds;  // wraps with SDL's ticks, as meant
  }
  if (at_once || MsToOpen() == 0) Open();
}

int PointerInput::MsToOpen() const {
  if (asked_ || !due_set_) return -1;
  // SDL's ticks wrap after 49 days: the signed difference stays right.
  return std::max(0, static_cast<int>(static_cast<int32_t>(due_ - SDL_GetTicks())));
}

void PointerInput::Open() {
  if (asked_) return;
  asked_ = true;
  // No controller is no fault: the mouse and the keyboard still play.
  opened_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void PointerInput::Close() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  repeat_ = PadRepeat{};
  presses_.Clear();
  if (opened_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  opened_ = false;
  asked_ = false;
  due_set_ = false;
}

void PointerInput::BeginLook(KeyWait how) { presses_.BeginLook(how); }

void PointerInput::HandleEvent(const SDL_Event& event, const GameWindow& window) {
  if (presses_dropped_ && event.type != SDL_CONTROLLERDEVICEADDED && event.type != SDL_CONTROLLERDEVICEREMOVED) return;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) return;
      // A touch screen's touches come as SDL's touch events too.
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      int x = 0;
      int y = 0;
      if (!window.ScreenPoint(event.button.x, event.button.y, x, y)) return;
      const PointerButton button =
          event.button.button == SDL_BUTTON_RIGHT ? PointerButton::Secondary : PointerButton::Primary;
      presses_.Click(x, y, button);
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which); pad != nullptr) {
        pads_.push_back(pad);
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* gone = SDL_GameControllerFromInstanceID(event.cdevice.which);
      const auto at = std::find(pads_.begin(), pads_.end(), gone);
      if (at != pads_.end()) {
        SDL_GameControllerClose(*at);
        pads_.erase(at);
      }
      if (!presses_dropped_) UpdateHeld();
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      for (const ButtonAction& map : kButtons) {
        if (map.button == event.cbutton.button) presses_.Pad(map.action);
      }
      UpdateHeld();
      return;
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      UpdateHeld();
      return;
    default:
      return;
  }
}

// The direction held on any pad, by its d-pad or its left stick.
void PointerInput::UpdateHeld() {
  bool held = false;
  platform::PadAction direction = platform::PadAction::Up;
  for (SDL_GameController* pad : pads_) {
    constexpr std::pair<SDL_GameControllerButton, platform::PadAction> kDpad[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, platform::PadAction::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, platform::PadAction::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, platform::PadAction::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, platform::PadAction::Right},
    };
    for (const auto& [button, action] : kDpad) {
      if (!held && SDL_GameControllerGetButton(pad, button) != 0) {
        held = true;
        direction = action;
      }
    }
    if (!held) {
      held = StickDirection(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY), direction);
    }
  }
  for (int fired = repeat_.Update(held, direction, SDL_GetTicks()); fired > 0; --fired) presses_.Pad(direction);
}

void PointerInput::Repeat() {
  if (!pads_.empty() && !presses_dropped_) UpdateHeld();
}

int PointerInput::MsToNextRepeat() const { return repeat_.MsToNext(SDL_GetTicks()); }

}  // namespace platform::sdl
