#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The phone's fonts on this machine. One table maps the font names the screens use
// ("Helvetica", "Helvetica-Bold", "HelveticaNeue-UltraLight", "Arial", ...) and the system
// font in its weights to installed faces of the same weight and close metrics; Chinese text
// falls back to the CJK face.

enum class FontWeight { UltraLight, Regular, Bold };

// The font of a phone font name at `size` points; an unknown name gives the system font.
QFont fontWithName(const QString &name, qreal size);
// The system font of `size` points in `weight`.
QFont systemFontOfWeight(qreal size, FontWeight weight);
// The application's default font (what text without a font of its own is drawn in): the system
// font's faces at Qt's default size. Done once by the application object.
void installSystemFontAsDefault();
// Makes fontconfig honour faces that the system configures to be drawn unhinted, by pointing
// FONTCONFIG_FILE at the application's configuration (the system's plus that one rule). Call it
// first thing in main: before any thread starts and before any font is used. A configuration
// file the user chose is left as it is. Returns the file now in use, empty when none was set.
QString useApplicationFontConfiguration();
// Lets QFont(name) resolve the phone's names through the table too (weights come only with
// fontWithName). Done once by the application object; repeating it does nothing.
void installFontTable();
// Reads fontconfig's configuration (FONTCONFIG_FILE's, else the system's) and font caches and
// makes them fontconfig's current configuration, so that Qt's font database starts from them.
// Fontconfig's own start also parses every configuration template the system ships, kept only to
// list them (fc-conflist), which is a third of its work. Safe to call on a worker thread before
// the font database is first used. If the configuration cannot be read, or names no cache
// folder, it does nothing and fontconfig starts as it always does. True when it was loaded here.
bool loadFontConfiguration();

} // namespace platform
