/*
 * Drives the setting dialogs as a user would: text input, validated text, picker, radio, slider
 * and checkbox. A test starts a show operation, which gives it an outcome, fetches the open dialog
 * by its type, works its fields, rows and buttons, and calls settle before it reads the value. An
 * empty optional means that the caller got no answer, as after Cancel. Where Reset runs a
 * callback, the tests count its calls, because the answer alone looks the same as a cancel.
 */
#include "core/dialog/dialog_checkbox_notifier.h"
#include "support/dialog_fixture.h"
#include "ui/custom_text_form_field.h"
#include "ui/overlay/choice_list.h"
#include "ui/overlay/setting_checkbox_dialog.h"
#include "ui/overlay/setting_input_dialog.h"
#include "ui/overlay/setting_picker_dialog.h"
#include "ui/overlay/setting_radio_dialog.h"
#include "ui/overlay/setting_text_dialog.h"
#include "ui/overlay/settings_slider_dialog.h"
#include "ui/overlay/toolkit_labels.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

using namespace zarvo;
using namespace zarvo::ui;
using zarvo::test::DialogFixture;
using zarvo::test::inputArgs;

namespace {

// A missing button is reported with ADD_FAILURE because the ASSERT macros return without a value
// and so cannot be used in a function that returns a pointer.
QPushButton* buttonNamed(DialogFrame* frame, const QString& text) {
    for (QPushButton* b : frame->buttons())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

QStringList itemsOf(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

}  // namespace

class SettingDialogsTest : public DialogFixture {};

TEST_F(SettingDialogsTest, InputSuggestionsFollowTheTextAndAChoiceFillsTheField) {
    SettingInputArgs<QString> args;
    args.possibleValues = QStringList{"1.1.1.1", "8.8.8.8", "8.8.4.4"};
    // The starting text "8.8" occurs in two of the values, and with two or more matches the list
    // holds just those.
    auto out = start(dialogs.showSettingInput<QString>("DNS", "8.8", nullptr, args));
    auto* dialog = top<SettingInputDialog>();
    ASSERT_TRUE(dialog && dialog->suggestions());
    EXPECT_EQ(itemsOf(dialog->suggestions()), (QStringList{"8.8.8.8", "8.8.4.4"}));
    EXPECT_TRUE(dialog->field()->hasFocus()) << "the field takes the focus when the dialog opens";
    EXPECT_EQ(dialog->field()->layoutDirection(), Qt::LeftToRight);

    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), "1.1");
    test::drainEvents();
    // "1.1" occurs in one value, so the list falls back to the typed text followed by all the
    // values, and the first row is not a stored one.
    EXPECT_EQ(itemsOf(dialog->suggestions()), (QStringList{"1.1", "1.1.1.1", "8.8.8.8", "8.8.4.4"}));

    QListWidget* list = dialog->suggestions();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(dialog->field()->text(), "1.1.1.1");
    EXPECT_FALSE(dialog->field()->hasSelectedText());

    // Enter in the field goes to OK (consumed, nothing closes); Enter on OK closes with the text.
    dialog->field()->setFocus();
    // This dialog has suggestions. The port dialog in the Enter test further down has none, and
    // there Enter in the field closes it when the text is valid.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_TRUE(dialog->okButton()->hasFocus());
    EXPECT_FALSE(out->done);
    QTest::keyClick(dialog->field(), Qt::Key_Tab);
    EXPECT_TRUE(dialog->okButton()->hasFocus());
    QTest::keyClick(dialog->okButton(), Qt::Key_Return);
    ASSERT_TRUE(settle(out));
    EXPECT_EQ(out->value, QString("1.1.1.1"));
}

TEST_F(SettingDialogsTest, InputOutcomesByButtonValidatorAndValueType) {
    // toInt gives 0 for text that is not a number, which the lower bound refuses along with a real
    // 0.
    const auto isPort = [](const QString& t) { return t.toInt() >= 1 && t.toInt() <= 65535; };
    const auto toInt = [](const QString& t) { return t.toInt(); };
    struct Case {
        const char* name;
        SettingInputArgs<int> args;
        QString typed;
        QString button;  // "OK", "CANCEL" or "Reset"
        // No value is expected on several different paths: a refused text, a missing mapTo, Cancel
        // and Reset. `resets` tells the last one from the others.
        std::optional<int> expected;
        bool resets;
    };
    // "70000" converts to a number but fails the port check. Pressing OK then closes the dialog
    // with no value, whereas Enter in the field leaves it open.
    const std::vector<Case> cases{
        {"valid port mapped", inputArgs<int>(isPort, toInt, true), "2080", "OK", 2080, false},
        {"invalid port closes with none", inputArgs<int>(isPort, toInt, true), "70000", "OK",
         std::nullopt, false},
        {"a number without mapTo is none", inputArgs<int>(nullptr), "12", "OK", std::nullopt, false},
        {"cancel", inputArgs<int>(nullptr, toInt), "12", "CANCEL", std::nullopt, false},
        {"reset runs the action and is none", inputArgs<int>(nullptr, toInt), "12", "Reset", std::nullopt, true},
    };
    for (const auto& c : cases) {
        int resets = 0;
        auto out = start(dialogs.showSettingInput<int>("Port", 7890, [&] { ++resets; }, c.args));
        auto* dialog = top<SettingInputDialog>();
        ASSERT_TRUE(dialog) << c.name;
        // With no formatter given, the number 7890 appears in its plain text form.
        EXPECT_EQ(dialog->field()->text(), "7890") << c.name;
        dialog->field()->setText(c.typed);
        buttonNamed(dialog, c.button)->click();
        ASSERT_TRUE(settle(out)) << c.name;
        EXPECT_EQ(out->value, c.expected) << c.name;
        EXPECT_EQ(resets, c.resets ? 1 : 0) << c.name;
    }
}

TEST_F(SettingDialogsTest, InputDropsLineBreaksAndNonDigitsAndStartsFromTheFormatter) {
    SettingInputArgs<QString> args;
    args.valueFormatter = [](const QString& v) { return "[" + v + "]"; };
    auto out = start(dialogs.showSettingInput<QString>("Name", "x", nullptr, args));
    auto* dialog = top<SettingInputDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), "[x]");
    dialog->field()->clear();
    // insert puts the whole string in at once, as a paste would. The breaks are removed and not
    // turned into spaces, so "a\nb\r\nc" becomes "abc".
    dialog->field()->insert("a\nb\r\nc");
    EXPECT_EQ(dialog->field()->text(), "abc");
    layer()->dismissTop();
    ASSERT_TRUE(settle(out));

    // The last argument limits the field to digits.
    auto digits = start(dialogs.showSettingInput<QString>("Port", "", nullptr, inputArgs<QString>(nullptr, {}, true)));
    auto* digitDialog = top<SettingInputDialog>();
    ASSERT_TRUE(digitDialog);
    QTest::keyClicks(digitDialog->field(), "12a3-");
    // The first character is an Arabic-Indic digit, which Unicode also classes as a digit. It is
    // dropped and the ASCII 4 is kept, so "123" grows to "1234".
    digitDialog->field()->insert(QString::fromUtf8("٤4"));
    EXPECT_EQ(digitDialog->field()->text(), "1234");
    digitDialog->okButton()->click();
    ASSERT_TRUE(settle(digits));
    EXPECT_EQ(digits->value, QString("1234"));
}

TEST_F(SettingDialogsTest, TextValidatesOnOkAndStaysOpenUntilValid) {
    // The text is trimmed before the search, so spaces at the ends pass and just those between
    // words are refused.
    const std::function<std::optional<QString>(QString)> noSpacesInside = [](QString t) -> std::optional<QString> {
        if (t.trimmed().contains(' ')) return QString("one word");
        return std::nullopt;
    };
    auto out = start(dialogs.showSettingText("Rule name", noSpacesInside, "old"));
    auto* dialog = top<SettingTextDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->field()->editor()->hasFocus());
    auto* error = dialog->findChild<QLabel*>("fieldError");
    ASSERT_TRUE(error);
    struct Case {
        QString text;
        QString error;
    };
    // The cases run on one open dialog, so each refusal must leave it usable for the next. The
    // validator would accept "   ", because nothing is left after trimming; its error therefore
    // comes from the dialog's own check for blank text.
    for (const Case& c : std::vector<Case>{{"", "Can not be empty"}, {"   ", "Can not be empty"}, {"a b", "one word"}}) {
        dialog->field()->setText(c.text);
        buttonNamed(dialog, "OK")->click();
        test::drainEvents();
        EXPECT_FALSE(out->done) << c.text.toStdString();
        EXPECT_EQ(layer()->top(), dialog);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), c.error);
    }
    dialog->field()->setText("  word \t");
    buttonNamed(dialog, "OK")->click();
    ASSERT_TRUE(settle(out));
    // The answer is the trimmed text, not the text as it stands in the field.
    EXPECT_EQ(out->value, QString("word"));

    auto cancelled = start(dialogs.showSettingText("Rule name", nullptr));
    buttonNamed(top<SettingTextDialog>(), "Cancel")->click();
    ASSERT_TRUE(settle(cancelled));
    EXPECT_EQ(cancelled->value, std::nullopt);
}

TEST_F(SettingDialogsTest, EnterClosesWithAValidInputAndLeavesAnInvalidOneOpen) {
    const auto isPort = [](const QString& t) { return t.toInt() >= 1 && t.toInt() <= 65535; };
    const auto toInt = [](const QString& t) { return t.toInt(); };
    auto port = start(dialogs.showSettingInput<int>("Port", 7890, nullptr, inputArgs<int>(isPort, toInt, true)));
    auto* input = top<SettingInputDialog>();
    ASSERT_TRUE(input);
    input->field()->setText("70000");
    QTest::keyClick(input->field(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_FALSE(port->done) << "a refused text keeps the dialog open";
    EXPECT_EQ(layer()->top(), input);
    input->field()->setText("2080");
    // Key_Enter is the keypad key and Key_Return the main one; the dialog has to react to both.
    QTest::keyClick(input->field(), Qt::Key_Enter);
    ASSERT_TRUE(settle(port));
    EXPECT_EQ(port->value, 2080);

    auto text = start(dialogs.showSettingText("Rule name", nullptr, ""));
    auto* dialog = top<SettingTextDialog>();
    ASSERT_TRUE(dialog);
    // There is no validator here, so the refusal of the empty text is built into the dialog.
    QTest::keyClick(dialog->field()->editor(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_FALSE(text->done);
    EXPECT_EQ(dialog->findChild<QLabel*>("fieldError")->text(), "Can not be empty");
    QTest::keyClicks(dialog->field()->editor(), " work ");
    QTest::keyClick(dialog->field()->editor(), Qt::Key_Return);
    ASSERT_TRUE(settle(text));
    EXPECT_EQ(text->value, QString("work"));

    // Enter on a focused button presses that button, not the dialog's OK.
    auto cancelled = start(dialogs.showSettingText("Rule name", nullptr, "kept"));
    QPushButton* cancel = buttonNamed(top<SettingTextDialog>(), "Cancel");
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    ASSERT_TRUE(settle(cancelled));
    // "kept" is a valid text, so had the key reached OK, the answer would be that text and not an
    // empty one.
    EXPECT_EQ(cancelled->value, std::nullopt);
}

TEST_F(SettingDialogsTest, PickerAndRadioChooseAndResetDifferently) {
    const QList<int> options{10, 20, 30};
    const std::function<QString(const int&)> label = [](const int& v) { return QString("%1 s").arg(v); };
    struct Case {
        const char* name;
        bool radio;
        // One string names either a row or a button; the loop below looks among the rows first and
        // presses a button when no row has that text.
        QString action;  // a row label, "Reset" or "Cancel"
        std::optional<int> expected;
        int resets;
    };
    // The reset value 99 is not among the options, so it cannot be mistaken for a chosen row. A
    // picker's Reset runs the callback and answers nothing; a radio dialog's Reset answers with
    // the value.
    const std::vector<Case> cases{
        {"picker row", false, "30 s", 30, 0},
        {"picker reset runs the action, none", false, "Reset", std::nullopt, 1},
        {"picker cancel", false, "Cancel", std::nullopt, 0},
        {"radio row", true, "thirty", 30, 0},
        {"radio reset gives the reset value, no action", true, "Reset", 99, 0},
        {"radio cancel", true, "Cancel", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        int resets = 0;
        std::shared_ptr<test::Outcome<std::optional<int>>> out;
        ChoiceList* list = nullptr;
        DialogFrame* dialog = nullptr;
        if (c.radio) {
            // Labels are looked up by the text form of an option: 30 finds "thirty", while 10 and
            // 20 have no entry and show as numbers.
            out = start(dialogs.showSettingRadio<int>("Interval", options, 20, 99, {{"30", "thirty"}}));
            auto* radio = top<SettingRadioDialog>();
            ASSERT_TRUE(radio);
            list = radio->choices();
            dialog = radio;
            EXPECT_EQ(list->textAt(0), "10") << "no label: the text form";
        } else {
            out = start(dialogs.showSettingPicker<int>("Interval", options, 20, label, [&] { ++resets; }));
            auto* picker = top<SettingPickerDialog>();
            ASSERT_TRUE(picker);
            list = picker->choices();
            dialog = picker;
        }
        ASSERT_EQ(list->count(), 3) << c.name;
        // The current value is 20, the second of 10, 20 and 30.
        EXPECT_EQ(list->selected(), 1) << c.name << ": the selected row is marked";
        // Arrow keys move between rows without choosing.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_FALSE(out->done) << c.name;
        bool acted = false;
        for (int i = 0; i < list->count(); ++i)
            if (list->textAt(i) == c.action) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(i, 0)).center());
                acted = true;
            }
        if (!acted) buttonNamed(dialog, c.action)->click();
        ASSERT_TRUE(settle(out)) << c.name;
        EXPECT_EQ(out->value, c.expected) << c.name;
        EXPECT_EQ(resets, c.resets) << c.name;
    }
}

TEST_F(SettingDialogsTest, PickerShowsTheFlagOfACountryCodeInTheLabel) {
    // The flag comes from a two-letter code in brackets, in either case. A label without brackets
    // or with three letters in them gives an empty string.
    EXPECT_EQ(flagOfLabel("Iran (ir)"), QString::fromUtf8("🇮🇷"));
    EXPECT_EQ(flagOfLabel("United States (US)"), QString::fromUtf8("🇺🇸"));
    EXPECT_TRUE(flagOfLabel("Other").isEmpty());
    EXPECT_TRUE(flagOfLabel("Iran (irn)").isEmpty());
    auto out = start(dialogs.showSettingPicker<QString>(
        "Region", {"Iran (ir)", "Other"}, "Other", [](const QString& v) { return v; }, nullptr, true));
    auto* dialog = top<SettingPickerDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->choices()->showsFlag());
    layer()->dismissTop();
    ASSERT_TRUE(settle(out));
    EXPECT_EQ(out->value, std::nullopt);
}

TEST_F(SettingDialogsTest, AChoiceAmongThousandsIsOneListThatEnterChoosesFrom) {
    QList<int> options;
    for (int i = 0; i < 10'000; ++i) options.append(i);
    // The selected value equals its row number, so 9000 must be marked far down the list.
    auto out = start(dialogs.showSettingPicker<int>("Profile", options, 9'000,
                                                    [](const int& v) { return QString("Profile %1").arg(v); }, nullptr));
    auto* dialog = top<SettingPickerDialog>();
    ASSERT_TRUE(dialog);
    ChoiceList* list = dialog->choices();
    EXPECT_EQ(list->count(), 10'000);
    EXPECT_EQ(list->selected(), 9'000);
    // Radio buttons, check boxes and push buttons all derive from QAbstractButton, so a count
    // below 5 rules out one such widget for each of the 10,000 rows.
    EXPECT_TRUE(dialog->findChildren<QAbstractButton*>().size() < 5) << "no widget per row";
    EXPECT_EQ(list->currentIndex().row(), 9'000) << "the keyboard starts at the marked row";
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(settle(out));
    // One step down from the marked row 9000 gives 9001, which shows that moving and choosing both
    // start from the mark and not from the top.
    EXPECT_EQ(out->value, 9'001);
}

TEST_F(SettingDialogsTest, SliderHasSixtyOneStopsAndHandlesTheVerticalArrows) {
    int resets = 0;
    auto out = start(dialogs.showSettingSlider("URL test interval", 10, [&] { ++resets; },
                                               [](double v) { return QString("%1 min").arg(int(v)); }));
    auto* dialog = top<SettingsSliderDialog>();
    ASSERT_TRUE(dialog);
    QSlider* slider = dialog->slider();
    EXPECT_EQ(slider->maximum() - slider->minimum() + 1, 61);
    // Stops are 59/60 apart from 1 upwards, so 10 lies at (10 - 1) * 60 / 59, about 9.15, and
    // rounds to stop 9.
    EXPECT_EQ(slider->value(), 9) << "the nearest stop to 10";
    // Stop 9 itself stands for 1 + 9 * 59 / 60 = 9.85. Reading 10 here means the given value is
    // kept and not replaced by that of its nearest stop.
    EXPECT_DOUBLE_EQ(dialog->value(), 10.0) << "the value stays as given until the slider moves";
    EXPECT_TRUE(slider->hasFocus());
    auto* indicator = dialog->findChild<QLabel*>("valueIndicator");
    EXPECT_EQ(indicator->text(), "10 min");

    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(slider->value(), 9) << "arrow up does nothing";
    EXPECT_TRUE(slider->hasFocus());
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_DOUBLE_EQ(dialog->value(), 1.0 + 10 * 59.0 / 60.0);
    // Stop 10 is worth about 10.83, and the formatter cuts it to a whole number, so the text stays
    // the same although the value has moved.
    EXPECT_EQ(indicator->text(), "10 min");
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(dialog->value(), 60.0);
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_FALSE(slider->hasFocus()) << "arrow down leaves the slider";
    EXPECT_EQ(slider->value(), 60);

    buttonNamed(dialog, toolkitOkLabel())->click();
    ASSERT_TRUE(settle(out));
    EXPECT_EQ(out->value, 60.0);

    auto reset = start(dialogs.showSettingSlider("URL test interval", 0, [&] { ++resets; }, nullptr));
    auto* second = top<SettingsSliderDialog>();
    EXPECT_EQ(second->slider()->value(), 0) << "below the range: the first stop";
    buttonNamed(second, "Reset")->click();
    ASSERT_TRUE(settle(reset));
    EXPECT_EQ(reset->value, std::nullopt);
    // Both dialogs share this counter, so 1 also shows that closing the first with OK did not run
    // its reset action.
    EXPECT_EQ(resets, 1);
}

TEST_F(SettingDialogsTest, CheckboxDoneWithNothingTickedIsAnEmptyListUnlikeCancel) {
    const QHash<QString, QString> labels{{"tls", "TLS"}};
    auto done = start(dialogs.showSettingCheckbox("Protocols", {"quic"}, labels));
    auto* dialog = top<SettingCheckboxDialog>();
    ASSERT_TRUE(dialog);
    QStringList texts;
    for (QCheckBox* box : dialog->rows()) texts.append(box->text());
    // The one entry in the map renames "tls"; the other rows show their own keys. The rows keep
    // this order whatever is ticked, so the indices used below are stable.
    EXPECT_EQ(texts, (QStringList{"TLS", "http", "quic", "stun", "dns", "bittorrent"}));
    EXPECT_LE(dialog->findChild<QWidget*>("protocolList")->maximumHeight(), 300);
    EXPECT_TRUE(dialog->rows()[2]->isChecked());
    dialog->rows()[2]->click();
    EXPECT_FALSE(dialog->rows()[2]->isChecked());
    buttonNamed(dialog, "Done")->click();
    ASSERT_TRUE(settle(done));
    // The optional is checked before the list, because Done with nothing ticked must give a
    // present but empty list, while Cancel gives no list.
    ASSERT_TRUE(done->value.has_value());
    EXPECT_TRUE(done->value->isEmpty());

    auto ordered = start(dialogs.showSettingCheckbox("Protocols", {"dns"}, {}));
    auto* second = top<SettingCheckboxDialog>();
    second->rows()[5]->click();
    second->rows()[0]->click();
    buttonNamed(second, "Done")->click();
    ASSERT_TRUE(settle(ordered));
    // "dns" was ticked at the start and comes first, then rows 5 and 0 in the order they were
    // clicked, not in the order of the rows.
    EXPECT_EQ(ordered->value, (QStringList{"dns", "bittorrent", "tls"})) << "in the order of choosing";

    auto cancelled = start(dialogs.showSettingCheckbox("Protocols", {"dns"}, {}));
    buttonNamed(top<SettingCheckboxDialog>(), "Cancel")->click();
    ASSERT_TRUE(settle(cancelled));
    EXPECT_EQ(cancelled->value, std::nullopt);
}

TEST_F(SettingDialogsTest, WithoutAnOverlayLayerEveryOperationIsNoneAtOnce) {
    // The operations look the layer up through the container, so clearing this entry is enough to
    // leave them with nowhere to open.
    overlay.container->read(rootNavKeyProvider)->layer = nullptr;
    auto input = start(dialogs.showSettingInput<QString>("t", "v", nullptr));
    auto text = start(dialogs.showSettingText("t", nullptr));
    auto slider = start(dialogs.showSettingSlider("t", 5, nullptr, nullptr));
    auto checks = start(dialogs.showSettingCheckbox("t", {}, {}));
    ASSERT_TRUE(settle(input) && settle(text) && settle(slider) && settle(checks));
    EXPECT_EQ(input->value, std::nullopt);
    EXPECT_EQ(text->value, std::nullopt);
    EXPECT_EQ(slider->value, std::nullopt);
    EXPECT_EQ(checks->value, std::nullopt);
}
