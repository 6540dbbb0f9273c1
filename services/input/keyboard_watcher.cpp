#include "services/input/keyboard_watcher.h"

#include <utility>

#include "host/host_terminal.h"

namespace kromatik {

bool KeyboardWatcher::seeOther(Key& key) {
  if (paused_) {
    // While paused every key is consumed: Ctrl+Num Lock and Insert do
    // nothing, Ctrl+PrtSc still toggles the echo, and any other key (break
    // included) ends the pause.
    if (key.kind == Key::Kind::kPause || key.isExtended(scan::kInsert)) return false;
    if (key.kind == Key::Kind::kEcho)
      requests_.echo = true;
    else
      requests_.pause = true;
    return false;
  }
  switch (key.kind) {
    case Key::Kind::kBreak: requests_.breakKey = true; return false;
    case Key::Kind::kPause: requests_.pause = true; return false;
    case Key::Kind::kEcho:
      requests_.echo = true;
      key = Key::extended(scan::kCtrlPrtSc);  // not consumed: pollKey sees 0 and 114
      return true;
    default: return true;
  }
}

void KeyboardWatcher::event(unsigned events) {
  if (events & kEventBreak) {
    if (paused_)
      requests_.pause = true;
    else
      requests_.breakKey = true;
  }
  if (events & kEventEnd) requests_.hangup = true;
  if (events & kEventResize) requests_.resize = true;
  if (events & kEventStop) requests_.stop = true;
}

Requests KeyboardWatcher::popRequests() { return std::exchange(requests_, Requests{}); }

}  // namespace kromatik
