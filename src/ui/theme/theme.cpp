/*
 * Turns a ColorScheme into what Qt draws with: one style sheet string for the application's
 * widgets and a matching QPalette for code that reads palette roles. Both are plain functions of
 * their input with the colours written in as values, so a scheme change needs both built again
 * from the same scheme. The sheet finds widgets by object name, class and dynamic properties such
 * as "role", "tone" and "keyboardFocus"; Qt does not restyle a widget when such a property
 * changes, so the code that sets one must have the widget polished again. A separate small sheet
 * with fixed colours serves the boot error screen. The animation switch is independent of the
 * colours: a process-wide flag that durations pass through.
 */
#include "ui/theme/theme.h"

#include "core/theme/status_colours.h"
#include "ui/theme/icons.h"

namespace zarvo::ui {

namespace {
// Shared by the whole process and on until setEnabled changes it; a plain bool without locking.
bool gAnimations = true;

// An opaque colour becomes #rrggbb, a translucent one #aarrggbb with the alpha first, which is the
// order Qt style sheets read. White at alpha 97 gives "#61ffffff". Dropping the second form would
// turn the faded colours below opaque.
QString css(const QColor& c) { return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb); }
}  // namespace

bool Animations::enabled() { return gAnimations; }
// Affects durations asked for from now on; a value that ms() has already returned stays as it was.
void Animations::setEnabled(bool on) { gAnimations = on; }
// Durations pass through here so that one flag turns motion off: 200 ms stays 200 while animations
// are on and becomes 0 when they are off, which lets an animation end at once without a separate
// path in its caller.
int Animations::ms(std::chrono::milliseconds d) { return gAnimations ? int(d.count()) : 0; }

// Rules compete by specificity: an object name outweighs any number of attributes and states used
// here, and these outweigh class names. Between rules of equal weight the later one wins, property
// by property. The order of the lines therefore matters, and a rule moved up or down can lose to
// another or start to override it.
QString styleSheet(const ColorScheme& c, const QString& fontFamily) {
    QString s;
    // The weakest rule of the sheet, a single class name, so a rule with a role, tone or object
    // name replaces the colour. It matches child widgets directly too, so a label inside a
    // coloured button takes this colour and not the button's.
    s += QStringLiteral("QWidget { color: %1; }\n").arg(css(c.onSurface));
    // With an empty family no rule is written and widgets keep the font they already have, instead
    // of getting a rule with an empty name.
    if (!fontFamily.isEmpty()) s += QStringLiteral("QWidget { font-family: \"%1\"; }\n").arg(fontFamily);
    // The chain QScrollArea > QWidget > QWidget reaches the area's viewport and then the content
    // widget in it; both need the colour, as either could cover the page with its own. Views that
    // must show what lies behind them undo this with heavier rules further down.
    s += QStringLiteral("#app, #appBody, QStackedWidget, QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }\n")
             .arg(css(c.background));
    s += QStringLiteral("[role=\"page\"] { background: %1; }\n").arg(css(c.background));
    // The home page's body shows the page's own picture through.
    s += QStringLiteral("QScrollArea#homeBody, QScrollArea#homeBody > QWidget > QWidget { background: transparent; }\n");
    s += QStringLiteral("[role=\"navigation\"] { background: %1; }\n").arg(css(c.surfaceContainer));
    s += QStringLiteral("[role=\"card\"] { background: %1; border-radius: 12px; }\n").arg(css(c.surfaceContainerLow));
    // The active outbound's card is a tap target: its focus shows as a border (always there,
    // transparent, so that the content does not move).
    s += QStringLiteral("QFrame#activeProxyFooter { border: 2px solid transparent; }\n");
    // Changes the colour alone, since the 2 pixel border already exists.
    s += QStringLiteral("QFrame#activeProxyFooter[keyboardFocus=\"true\"] { border-color: %1; }\n").arg(css(c.primary));
    s += QStringLiteral("QToolButton#flagButton[keyboardFocus=\"true\"] { border: 2px solid %1; border-radius: 8px; }\n").arg(css(c.primary));
    s += QStringLiteral("[role=\"errorCard\"] { background: %1; border-radius: 12px; }\n").arg(css(c.errorContainer));
    s += QStringLiteral("[role=\"errorCard\"] QLabel { color: %1; }\n").arg(css(c.onErrorContainer));
    // Points follow the screen's logical resolution: at 96 dots per inch, 24pt is 24 * 96 / 72 =
    // 32 pixels. The roles sized in px below do not follow it.
    s += QStringLiteral("QLabel[role=\"headline\"] { font-size: 24pt; }\n");
    s += QStringLiteral("QLabel[role=\"title\"] { font-size: 16pt; font-weight: 500; }\n");
    // In a Qt style sheet "--" stands for "::" in a class name, so the second selector matches
    // zarvo::ui::ElidedLabel. A renamed class or namespace must be renamed here as well, or the
    // rule silently stops matching.
    s += QStringLiteral("QLabel[role=\"hint\"], zarvo--ui--ElidedLabel[role=\"hint\"] { color: %1; }\n").arg(css(c.onSurfaceVariant));
    // The type scale's roles for small views (labels and painted texts alike), and the error tone.
    s += QStringLiteral("[role=\"bodyLargeStrong\"] { font-size: 16px; font-weight: 700; }\n");
    s += QStringLiteral("[role=\"bodyLarge\"] { font-size: 16px; }\n");
    s += QStringLiteral("[role=\"bodySmallStrong\"] { font-size: 12px; font-weight: 700; }\n");
    s += QStringLiteral("[role=\"titleMediumStrong\"] { font-size: 16px; font-weight: 700; }\n");
    s += QStringLiteral("[role=\"titleMedium\"] { font-size: 16px; font-weight: 500; }\n");
    s += QStringLiteral("[role=\"bodySmall\"] { font-size: 12px; }\n");
    s += QStringLiteral("QLabel[role=\"versionBadge\"] { background: %1; color: %2; border-radius: 4px; padding: 1px 4px;"
                        " font-size: 12px; }\n")
             .arg(css(c.secondaryContainer), css(c.onSecondaryContainer));
    // The height is 24 + 8 + 8 = 40 pixels, twice the radius of 20, so the ends are half circles.
    // Change the padding or the minimum height together with the radius.
    s += QStringLiteral("QPushButton[role=\"tonal\"] { background: %1; color: %2; border: none; border-radius: 20px; padding: 8px 16px 8px 12px;"
                        " min-height: 24px; font-weight: 500; }\n")
             .arg(css(c.secondaryContainer), css(c.onSecondaryContainer));
    // The second attribute makes this heavier than the general focus rule for push buttons, which
    // would otherwise give the ring the onSurface colour.
    s += QStringLiteral("QPushButton[role=\"tonal\"][keyboardFocus=\"true\"] { border: 2px solid %1; }\n").arg(css(c.primary));
    s += QStringLiteral("[role=\"labelMedium\"] { font-size: 12px; font-weight: 500; }\n");
    // A tone combines with a role that sets just a font. A class name plus a role, such as
    // QLabel[role="hint"], weighs more, so its colour wins over the tone's.
    s += QStringLiteral("[tone=\"error\"] { color: %1; }\n").arg(css(c.error));
    s += QStringLiteral("QToolButton[role=\"destination\"] { border: none; border-radius: 16px; padding: 4px 8px;"
                        " color: %1; background: transparent; }\n").arg(css(c.onSurfaceVariant));
    s += QStringLiteral("QToolButton[role=\"destination\"]:checked { background: %1; color: %2; }\n")
             .arg(css(c.secondaryContainer), css(c.onSecondaryContainer));
    // Has one attribute more than the base rule, so its border replaces that rule's "border:
    // none".
    s += QStringLiteral("QToolButton[role=\"destination\"][keyboardFocus=\"true\"] { outline: none; border: 2px solid %1; }\n").arg(css(c.primary));
    // A page's "more" button opens its menu on a press; the menu needs no drop-down mark.
    s += QStringLiteral("QToolButton#more::menu-indicator { image: none; width: 0px; }\n");
    // Focus rings show only while the keyboard gave the focus (the "keyboardFocus" mark, see
    // ui/widget/keyboard_focus_ring.h), drawn by these rules instead of the style's focus frame.
    // Back arrows: a round hover, and the ring.
    s += QStringLiteral("QToolButton#back { border: 2px solid transparent; border-radius: 20px; padding: 4px;"
                        " background: transparent; outline: none; }\n");
    s += QStringLiteral("QToolButton#back:hover { background: %1; }\n").arg(css(c.surfaceContainerHigh));
    s += QStringLiteral("QToolButton#back[keyboardFocus=\"true\"] { border-color: %1; }\n").arg(css(c.primary));
    // The base for the push button roles, which inherit whatever they do not set themselves,
    // including the 20 pixel minimum height. That is why some roles below state min-height: 0.
    // Here 20 + 10 + 10 = 40, again twice the radius.
    s += QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px; padding: 10px 24px;"
                        " min-height: 20px; outline: none; }\n").arg(css(c.primary), css(c.onPrimary));
    // Weighs the same as a rule with one role, so a role further down that sets its own border
    // hides this ring and needs a focus rule of its own.
    s += QStringLiteral("QPushButton[keyboardFocus=\"true\"] { border: 2px solid %1; }\n").arg(css(c.onSurface));
    {
        // Copies, so that the alphas set here do not touch the scheme's onSurface.
        QColor fill = c.onSurface, ink = c.onSurface;
        fill.setAlphaF(0.12);
        // 0.38 of 255 is 97, or 61 in hex, so an onSurface of #e0e0e0 is written as "#61e0e0e0"
        // and the surface behind shows through.
        ink.setAlphaF(0.38);
        // Equal in weight to the tonal rule and placed after it, so a disabled tonal button fades
        // too. Moved above that rule, it would lose to the tonal colours.
        s += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n").arg(css(fill), css(ink));
    }
    s += QStringLiteral("QPushButton[role=\"outlined\"] { background: transparent; color: %1; border: 1px solid %2; }\n")
             .arg(css(c.primary), css(c.outline));
    // Needed because the outlined role's 1 pixel border comes after the general focus ring with
    // the same weight and would hide it.
    s += QStringLiteral("QPushButton[role=\"outlined\"][keyboardFocus=\"true\"] { border: 2px solid %1; }\n").arg(css(c.primary));
    // White in both schemes, not a role of the scheme, so a dark theme leaves the box as it is.
    s += QStringLiteral("QLabel[role=\"qrBox\"] { background: #ffffff; border-radius: 12px; padding: 8px; }\n");
    s += QStringLiteral("QPushButton[role=\"tile\"] { background: %1; color: %2; border-radius: 12px; text-align: left;"
                        " padding: 12px 16px; min-height: 24px; }\n").arg(css(c.surfaceContainerLow), css(c.onSurface));
    s += QStringLiteral("QPushButton[role=\"tile\"]:hover { background: %1; }\n").arg(css(c.surfaceContainerHigh));
    // Must stay after the hover rule: the two weigh the same, so a checked tile under the pointer
    // keeps its selected colour because this one comes last.
    s += QStringLiteral("QPushButton[role=\"tile\"]:checked { background: %1; color: %2; }\n")
             .arg(css(c.secondaryContainer), css(c.onSecondaryContainer));
    s += QStringLiteral("QPushButton[role=\"tile\"][keyboardFocus=\"true\"] { border: 2px solid %1; }\n").arg(css(c.primary));
    {
        // A disabled tile's texts fade as a disabled button's do.
        QColor ink = c.onSurface;
        ink.setAlphaF(0.38);
        // Addresses the labels inside the tile, because the tile's own colour does not reach them.
        // Qt disables the children of a disabled widget, so their :disabled state follows the
        // tile's.
        s += QStringLiteral("QPushButton[role=\"tile\"] QLabel:disabled, QPushButton[role=\"tile\"] zarvo--ui--ElidedLabel:disabled"
                            " { color: %1; }\n").arg(css(ink));
    }
    // Keeps the base minimum height: 20 + 6 + 6 = 32, twice the radius of 16.
    s += QStringLiteral("QPushButton[role=\"pill\"] { background: %1; color: %2; border-radius: 16px; padding: 6px 14px; }\n")
             .arg(css(c.surfaceContainerHigh), css(c.onSurface));
    s += QStringLiteral("QPushButton[role=\"flat\"] { background: transparent; color: %1; border-radius: 12px; padding: 0; }\n")
             .arg(css(c.onSurface));
    s += QStringLiteral("QPushButton[role=\"fab\"] { background: %1; color: %2; border-radius: 16px; padding: 0 16px; }\n")
             .arg(css(c.primaryContainer), css(c.onPrimaryContainer));
    s += QStringLiteral("QPushButton[role=\"flat\"]:hover { background: %1; }\n").arg(css(c.surfaceContainerHigh));
    // Bordered boxes that are tap targets (the add sheet's source buttons, the free list's entries).
    s += QStringLiteral("[role=\"outlinedBox\"] { background: transparent; color: %1; border: 1px solid %2;"
                        " border-radius: 18px; outline: none; }\n").arg(css(c.primary), css(c.outlineVariant));
    s += QStringLiteral("[role=\"outlinedBox\"]:hover { background: %1; }\n").arg(css(c.surfaceContainer));
    // Replaces the 1 pixel outline through its additional attribute.
    s += QStringLiteral("[role=\"outlinedBox\"][keyboardFocus=\"true\"] { border: 2px solid %1; }\n").arg(css(c.primary));
    s += QStringLiteral("QLabel[role=\"primarySmall\"] { color: %1; font-size: 11px; }\n").arg(css(c.primary));
    // Slim scroll bars without arrows, their handle in the outline colour of the scheme.
    s += QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
                        "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n");
    // The bar is 10 pixels thick and the margin takes 2 from each side, leaving a 6 pixel handle
    // whose radius of 3 rounds its ends fully. The minimum of 32 pixels along the bar keeps the
    // handle large enough to grab when the content is very long.
    s += QStringLiteral("QScrollBar::handle { background: %1; border-radius: 3px; margin: 2px; }\n"
                        "QScrollBar::handle:vertical { min-height: 32px; }\nQScrollBar::handle:horizontal { min-width: 32px; }\n")
             .arg(css(c.outline));
    s += QStringLiteral("QScrollBar::handle:hover { background: %1; }\n").arg(css(c.onSurfaceVariant));
    // Zero-sized line buttons remove the arrows and the space kept for them; the empty page parts
    // leave the track transparent.
    s += QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }\n"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n");
    s += QStringLiteral("QMenu { background: %1; color: %2; border-radius: 4px; padding: 8px 0; }\n")
             .arg(css(c.surfaceContainer), css(c.onSurface));
    // Two rules in one string; the single %1 belongs to the selected item.
    s += QStringLiteral("QMenu::item { padding: 12px 24px; }\nQMenu::item:selected { background: %1; }\n")
             .arg(css(c.surfaceContainerHigh));
    s += QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 8px 0; }\n").arg(css(c.outlineVariant));
    // The overlay layer: dialogs (radius 28), bottom sheets (top corners 32), their text buttons.
    s += QStringLiteral("[role=\"dialog\"] { background: %1; border-radius: 28px; }\n").arg(css(c.surfaceContainerHigh));
    // The bottom corners stay square.
    s += QStringLiteral("[role=\"sheet\"] { background: %1; border-top-left-radius: 32px; border-top-right-radius: 32px; }\n")
             .arg(css(c.surfaceContainerLow));
    // Undoes the page background that the scroll area rule near the top would paint over the
    // panel. The role in front makes these selectors heavier than that rule.
    s += QStringLiteral("[role=\"dialog\"] QScrollArea, [role=\"dialog\"] QScrollArea > QWidget > QWidget,"
                        " [role=\"sheet\"] QScrollArea, [role=\"sheet\"] QScrollArea > QWidget > QWidget"
                        " { background: transparent; }\n");
    // A sheet's scrolling body lets the sheet show through; a dialog's short list of suggestions
    // sits on the dialog with a thin outline and tight rows.
    s += QStringLiteral("[role=\"sheetBody\"] { background: transparent; }\n");
    s += QStringLiteral("QListWidget[role=\"compactList\"] { background: transparent; border: 1px solid %1;"
                        " border-radius: 8px; padding: 2px; }\n")
             .arg(css(c.outlineVariant));
    s += QStringLiteral("QListWidget[role=\"compactList\"]::item { padding: 2px 8px; }\n");
    s += QStringLiteral("QLabel[role=\"dialogTitle\"] { font-size: 18pt; }\n");
    s += QStringLiteral("[role=\"qrStrip\"] { background: %1; }\n").arg(css(c.surface));
    s += QStringLiteral("[role=\"toast\"] { background: %1; border: 1px solid %2; border-radius: 8px; }\n")
             .arg(css(c.surfaceContainerHigh), css(c.outlineVariant));
    s += QStringLiteral("QPushButton[role=\"textButton\"] { background: transparent; color: %1; padding: 10px 12px; }\n")
             .arg(css(c.primary));
    s += QStringLiteral("QPushButton[role=\"textButton\"]:hover { background: %1; }\n").arg(css(c.surfaceContainer));
    // The JSON editor of the profile details: its frame, its header band and the red of text that
    // does not decode.
    s += QStringLiteral("QFrame[role=\"jsonEditor\"] { border: 1px solid %1; }\n").arg(css(c.primary));
    // The additional attribute outweighs the normal frame, so removing "invalid" brings the
    // primary colour back without another rule.
    s += QStringLiteral("QFrame[role=\"jsonEditor\"][invalid=\"true\"] { border: 2px solid %1; }\n").arg(css(c.error));
    // The views lose their own borders so that the frame's line is not doubled.
    s += QStringLiteral("QFrame[role=\"jsonEditor\"] QTreeView, QFrame[role=\"jsonEditor\"] QPlainTextEdit"
                        " { background: %1; color: %2; border: none; }\n").arg(css(c.surface), css(c.onSurface));
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"] { background: %1; }\n").arg(css(c.primary));
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"][invalid=\"true\"] { border-bottom: 2px solid %1; }\n").arg(css(c.error));
    // The band is filled with primary, so its texts use onPrimary; the general onSurface colour is
    // not matched to that fill.
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"] QLabel { color: %1; background: transparent; }\n").arg(css(c.onPrimary));
    // Its buttons are drawn whole by the sheet (a native face would turn black while a menu is
    // open): a light wash when pointed at, pressed or open, a ring only for the keyboard.
    QColor wash = c.onPrimary;
    // The wash is the button's ink at 16 percent, so the band's colour still shows through and the
    // ink on top stays distinct.
    wash.setAlphaF(0.16F);
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"] QToolButton { color: %1; background: transparent;"
                        " border: 2px solid transparent; border-radius: 6px; padding: 1px 2px; }\n").arg(css(c.onPrimary));
    // The :open state keeps the wash while the button's menu is up, when the pointer has usually
    // left the button.
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"] QToolButton:hover, QWidget[role=\"jsonEditorHeader\"] QToolButton:pressed,"
                        " QWidget[role=\"jsonEditorHeader\"] QToolButton:open { background: %1; }\n").arg(css(wash));
    // The base rule already holds a transparent 2 pixel border, so colouring it leaves the
    // button's contents in place.
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"] QToolButton[keyboardFocus=\"true\"] { border-color: %1; }\n")
             .arg(css(c.onPrimary));
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"] QToolButton::menu-indicator { image: none; width: 0px; }\n");
    // The field returns to surface and onSurface, so typed text does not take the band's colours.
    s += QStringLiteral("QWidget[role=\"jsonEditorHeader\"] QLineEdit { background: %1; color: %2; border: none;"
                        " border-radius: 4px; padding: 2px 4px; }\n").arg(css(c.surface), css(c.onSurface));
    // The routing pages: rule rows, chips and their scroll arrows, the action button with its
    // items, the general options' tab and bar, dividers and the predefined-rules sheet.
    s += QStringLiteral("QPushButton[role=\"settingRow\"] { background: transparent; color: %1; border-radius: 12px; padding: 0;"
                        " text-align: left; min-height: 0; }\n").arg(css(c.onSurface));
    s += QStringLiteral("QPushButton[role=\"settingRow\"]:hover { background: %1; }\n").arg(css(c.surfaceContainer));
    s += QStringLiteral("QPushButton[role=\"settingRow\"][keyboardFocus=\"true\"] { border: 2px solid %1; }\n").arg(css(c.primary));
    s += QStringLiteral("QLabel[role=\"chip\"] { background: %1; color: %2; border-radius: 8px; padding: 0 8px; font-size: 12px;"
                        " font-weight: 500; }\n").arg(css(c.surfaceContainerHigh), css(c.onSurface));
    // Heavier than the general scroll area rule through its role, so the chips lie on whatever is
    // behind the strip.
    s += QStringLiteral("QScrollArea[role=\"chipStrip\"], QScrollArea[role=\"chipStrip\"] > QWidget > QWidget"
                        " { background: transparent; border: none; }\n");
    s += QStringLiteral("QPushButton[role=\"scrollBtnLeft\"], QPushButton[role=\"scrollBtnRight\"] { background: %1; color: %2;"
                        " border-radius: 0; padding: 0; min-height: 0; }\n").arg(css(c.primaryContainer), css(c.onPrimaryContainer));
    // This rule and the next must follow the shared one, whose "border-radius: 0" has the same
    // weight and would square the corners again. Each button is rounded on one side: the left one
    // on its right, the right one on its left.
    s += QStringLiteral("QPushButton[role=\"scrollBtnLeft\"] { border-top-right-radius: 4px; border-bottom-right-radius: 4px; }\n");
    s += QStringLiteral("QPushButton[role=\"scrollBtnRight\"] { border-top-left-radius: 4px; border-bottom-left-radius: 4px; }\n");
    // The "fab" role also has a rule further up. This one has equal weight and comes later, so its
    // values are the ones in force, and it adds min-height: 0 to lift the base button's 20 pixels.
    s += QStringLiteral("QPushButton[role=\"fab\"], QPushButton[role=\"fabItem\"] { background: %1; color: %2; border-radius: 16px;"
                        " padding: 0 16px; min-height: 0; }\n").arg(css(c.primaryContainer), css(c.onPrimaryContainer));
    // Has to come after the shared rule, whose radius of 16 and side padding it replaces for the
    // items.
    s += QStringLiteral("QPushButton[role=\"fabItem\"] { border-radius: 12px; padding: 0; }\n");
    s += QStringLiteral("QLabel[role=\"fabLabel\"] { background: %1; color: %2; border-radius: 8px; padding: 6px 12px; font-size: 12px;"
                        " font-weight: 500; }\n").arg(css(c.surfaceContainerHigh), css(c.onSurface));
    // The order inside the rule counts as well: the 0 first clears the base button's radius on all
    // four corners, then the two top ones are set. The other way round, the 0 would clear them
    // too.
    s += QStringLiteral("QPushButton[role=\"generalTab\"] { background: %1; color: %2; border-radius: 0; border-top-left-radius: 12px;"
                        " border-top-right-radius: 12px; padding: 0 12px; min-height: 0; }\n")
             .arg(css(c.primaryContainer), css(c.onPrimaryContainer));
    // The same fill as the tab, so the two read as one shape.
    s += QStringLiteral("[role=\"generalBar\"] { background: %1; }\n").arg(css(c.primaryContainer));
    // The line is the frame's background, so its thickness comes from the widget's size, which is
    // not set here.
    s += QStringLiteral("QFrame[role=\"divider\"] { background: %1; border: none; }\n").arg(css(c.outlineVariant));
    s += QStringLiteral("QLabel[role=\"titleSmall\"] { font-size: 14px; font-weight: 500; }\n");
    s += QStringLiteral("QPushButton[role=\"sheetEntry\"] { background: transparent; color: %1; border-radius: 0; text-align: left;"
                        " padding: 0 16px; font-size: 16px; font-weight: 500; min-height: 56px; }\n").arg(css(c.onSurface));
    s += QStringLiteral("QPushButton[role=\"sheetEntry\"]:hover { background: %1; }\n").arg(css(c.surfaceContainer));
    s += QStringLiteral("QFrame[role=\"sheetGrip\"] { background: %1; border-radius: 2px; }\n").arg(css(c.onSurfaceVariant));
    // Single views: a text field's error line, the toast's icon by kind, labels in a tone of the
    // scheme, transparent views on a panel's surface, the QR code's white, the region picker's
    // notice, the free profiles' icon glyphs, the add sheet's source buttons and the JSON menu.
    s += QStringLiteral("QLabel#fieldError { color: %1; }\n").arg(css(c.fieldError));
    // An icon whose "alert" is neither "error" nor "success" matches neither rule and keeps the
    // general text colour.
    s += QStringLiteral("QLabel#customToastIcon[alert=\"error\"] { color: %1; }\n").arg(css(c.toastError));
    s += QStringLiteral("QLabel#customToastIcon[alert=\"success\"] { color: %1; }\n").arg(css(c.primary));
    s += QStringLiteral("[tone=\"onPrimaryContainer\"] { color: %1; }\n").arg(css(c.onPrimaryContainer));
    s += QStringLiteral("[tone=\"onSecondaryContainer\"] { color: %1; }\n").arg(css(c.onSecondaryContainer));
    // This colour is not a role of the scheme, so it is chosen by the scheme's dark flag.
    s += QStringLiteral("[tone=\"finalIp\"] { color: %1; }\n").arg(css(status_colours::finalIp(c.dark)));
    s += QStringLiteral("zarvo--ui--LinkTextView { background: transparent; }\n");
    s += QStringLiteral("QListView[onSheet=\"true\"] { background: transparent; }\n");
    s += QStringLiteral("QLabel#qrCode { background: %1; }\n").arg(css(QColor::fromRgba(fixedColours::qrLight)));
    // The channels are written out one by one because the fill needs its own alpha, about 140 of
    // 255. The % after 55 has no digit behind it, so arg() leaves it alone, and each arg() call
    // fills the lowest marker left: red, green, then blue.
    s += QStringLiteral("QFrame#countryNotice { background: rgba(%1, %2, %3, 55%); border-radius: 12px; }\n")
             .arg(c.primaryContainer.red())
             .arg(c.primaryContainer.green())
             .arg(c.primaryContainer.blue());
    // Icons::fontFamily() may load the icon font on this call, so a GUI application must exist by
    // then; the family is empty when the font could not be loaded. The object name lets this
    // family win over the one set for QWidget.
    s += QStringLiteral("QLabel#featureGlyph { color: %1; font-family: \"%2\"; font-size: 12px; }\n")
             .arg(css(c.primary), Icons::fontFamily());
    s += QStringLiteral("zarvo--FixBtn { padding: 8px 4px; }\n");
    s += QStringLiteral("QMenu#jsonOptions::item { padding: 6px 24px 6px 12px; }\n");  // rows 30 high
    return s;
}

// Takes no scheme, so it can be built before one exists. The one arg() call fills all four markers
// in a single pass.
QString bootErrorStyleSheet() {
    // fromRgba keeps the alpha byte, which the QColor constructor from a QRgb ignores. These
    // constants are opaque, so 0xFF121212 comes out as "#121212".
    const auto rgb = [](QRgb value) { return css(QColor::fromRgba(value)); };
    return QStringLiteral("#bootError, #bootErrorContent { background-color: %1; }\n"
                          "QLabel#bootErrorTitle { color: %2; }\nQLabel#bootErrorText { color: %3; }\n"
                          "QLabel#bootErrorStack { color: %4; }\n")
        .arg(rgb(fixedColours::bootBackground), rgb(fixedColours::bootTitle), rgb(fixedColours::bootText),
             rgb(fixedColours::bootDetail));
}

// setColor without a group sets the active, inactive and disabled colours alike, so this palette
// does not fade disabled widgets; the sheet's :disabled rules and LiveIcon's disabledOpacity do
// that. Live icons redraw when their widget's palette changes.
QPalette palette(const ColorScheme& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    // The default role of a LiveIcon, so icons without a colour of their own match the text.
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surfaceContainerLow);
    p.setColor(QPalette::AlternateBase, c.surfaceContainer);
    // schemeOfPalette reads this role back to tell dark from light: a lightness above 128 means
    // dark. Text of #e0e0e0 has lightness 224 and gives the dark scheme. It must therefore stay
    // light in dark schemes and dark in light ones, or views that use that function paint the
    // wrong scheme.
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::Button, c.surfaceContainer);
    p.setColor(QPalette::ButtonText, c.onSurface);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(QPalette::ToolTipBase, c.surfaceContainerHigh);
    p.setColor(QPalette::ToolTipText, c.onSurface);
    p.setColor(QPalette::Link, c.primary);
    return p;
}

}  // namespace zarvo::ui
