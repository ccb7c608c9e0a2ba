#pragma once

#include "resources/Resources.h"

namespace tarvex {

// The LCD-style font of the readouts (family LcdFontFamily), embedded in the program and registered with the
// application from memory while the window lives, so that no font file has to sit anywhere.
class LcdFont {
public:
    LcdFont() = default;
    ~LcdFont() { Unregister(); }
    LcdFont(const LcdFont&) = delete;
    LcdFont& operator=(const LcdFont&) = delete;

    // Not checked: without the font the labels are drawn in a substitute.
    void Register();
    void Unregister();

private:
    int id_ = -1;
};

} // namespace tarvex
