// MessageBox — the engine's message to the player, drawn inside the game's own view.
//
// For: telling the player something worth a look ("Photo saved"). Every message is
// recorded first: a `message` {title, text} trace event and a log line. In a window or a
// page the message is a picture laid over the scene (SceneRunner::showOverlay): the
// asset named messagePictureName(text), centred and scaled with the view, fading out
// after kMessageSeconds of the game's time or at the next press (a press on the card
// goes no further; one elsewhere reaches the game as well). Nothing waits for it:
// frames, keys and signals go on. Headless (see Headless.h) it is only recorded, so
// automated runs show and hear exactly what they did.
// Not for: errors the player cannot act on (use log) or questions (there is no answer).
// Threading: main thread only.
#pragma once

#include <string>

namespace engine {

constexpr double kMessageSeconds = 4.0;

// Shows the message and returns at once. False when it cannot be drawn (no view, or no
// picture for the text: logged); it is recorded either way.
bool showMessageBox(const std::string& text, const std::string& title);

// The picture that shows `text`: "Message_" + the text with "_" for spaces + ".png".
std::string messagePictureName(const std::string& text);

}  // namespace engine
