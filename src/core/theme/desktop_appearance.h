#pragma once

namespace zarvo {

// The desktop's own appearance, for the "system" theme mode and the tray. It is read from the
// application palette only while the app has not set its own (the app's colours never count), and
// remembered from then on; `refresh` reads it again after the desktop's theme changed.
class DesktopAppearance {
public:
    static bool dark();
    // Reads the desktop's palette afresh: the app's own palette is set aside for the read and put
    // back (the app is restyled twice, so this is for a change of the desktop's theme only).
    static void refresh();
};

}  // namespace zarvo
