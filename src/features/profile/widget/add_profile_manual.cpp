/*
 * Builds the form for typing in a subscription by hand and passes its values to the add-profile
 * notifier. The constructor creates the fields from top to bottom and wires them: the check box
 * folds the interval block in and out, and the slider keeps its readout in step. Pressing Add runs
 * both validators and, if both pass, starts the addition without waiting for it. Nothing here
 * shows progress or switches pages; the form only writes to the two notifiers, and the sheet that
 * observes them reacts.
 */
#include "features/profile/widget/add_profile_manual.h"

#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/add_profile_page_notifier.h"
#include "features/profile/overview/profile_details_page.h"
#include "features/profile/widget/add_profile_parts.h"
#include "ui/custom_text_form_field.h"
#include "ui/theme/icons.h"
#include "ui/widget/height_reveal.h"
#include "ui/widget/page_frame.h"
#include "ui/widget/vertical_arrows_move_focus.h"
#include "utils/detached_task.h"
#include "utils/validators.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace zarvo {

namespace {

using namespace add_profile_parts;

// Upper end of the interval slider, in hours; the lower end is 0.
constexpr int kMaxIntervalHours = 96;
constexpr std::chrono::milliseconds kIntervalAnimation{300};

}  // namespace

// The translations are moved into the member, so the body has to read `_texts`; the parameter is
// empty by then. Every label is looked up once, here, with an English fallback beside it.
AddProfileManual::AddProfileManual(state::Container& container, std::shared_ptr<const Translations> texts, QWidget* parent)
    : QWidget(parent), _container(container), _texts(std::move(texts)) {
    setObjectName(QStringLiteral("addProfileManual"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kGap, 8, kGap, kGap);
    column->setSpacing(8);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(text(_texts, u"common.manually", QStringLiteral("Manually")), this);
    title->setProperty("role", QStringLiteral("headline"));
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeManual"));
    close->setAutoRaise(true);
    ui::setLiveIcon(close, {QStringLiteral("close")});
    close->setIconSize(QSize(24, 24));
    close->setAccessibleName(text(_texts, u"common.close", QStringLiteral("Close")));
    // Closing only changes the page state. The sheet observes it, shows the options and drops this
    // form with deleteLater, so the button is not destroyed while its own click is still being
    // handled.
    connect(close, &QToolButton::clicked, this, [this] { _container.notifier(addProfilePageNotifierProvider)->goOptions(); });
    header->addWidget(close);
    column->addLayout(header);

    CustomTextFormField::Options name;
    name.label = text(_texts, u"common.name", QStringLiteral("Name"));
    name.hint = text(_texts, u"pages.profileDetails.form.nameHint", QStringLiteral("Profile name"));
    // Looked up now and captured by value, because the validator stays in the field and runs long
    // after the constructor has returned.
    const QString emptyName = text(_texts, u"pages.profileDetails.form.emptyName", QStringLiteral("Name is required"));
    name.validator = [emptyName](const QString& value) -> std::optional<QString> {
        if (value.isEmpty()) return emptyName;
        return std::nullopt;
    };
    name.reserveErrorLine = true;
    _name = new CustomTextFormField(std::move(name), this);
    _name->setObjectName(QStringLiteral("name"));
    column->addWidget(_name);

    CustomTextFormField::Options url;
    url.label = text(_texts, u"common.url", QStringLiteral("URL"));
    url.hint = text(_texts, u"pages.profileDetails.form.urlHint", QStringLiteral("Full config URL"));
    const QString invalidUrl = text(_texts, u"pages.profileDetails.form.invalidUrl", QStringLiteral("Invalid URL"));
    // A validator answers with the error text, or with nullopt when the value is fine, so the
    // valid case is the one that returns nothing.
    url.validator = [invalidUrl](const QString& value) -> std::optional<QString> {
        if (isUrl(value)) return std::nullopt;
        return invalidUrl;
    };
    url.reserveErrorLine = true;
    _url = new CustomTextFormField(std::move(url), this);
    _url->setObjectName(QStringLiteral("url"));
    column->addWidget(_url);

    _disable = new QCheckBox(text(_texts, u"pages.profileDetails.form.disableAutoUpdate", QStringLiteral("Disable auto update")), this);
    _disable->setObjectName(QStringLiteral("disableAutoUpdate"));
    // A check box draws its indicator at the leading edge of its layout direction. Giving it the
    // opposite of the form's direction puts the label first and the indicator after it. The
    // direction is read once, at construction.
    _disable->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    // The box is worded negatively: ticked means no automatic update, hence the negation. Ticking
    // it hides the interval, clearing it brings the interval back.
    connect(_disable, &QCheckBox::toggled, this, [this](bool off) { showInterval(!off); });
    column->addWidget(_disable);

    // Divider, caption, readout and slider share one parent widget so that they can be revealed
    // and hidden as a single block.
    _intervalBlock = new QWidget(this);
    _intervalBlock->setObjectName(QStringLiteral("intervalBlock"));
    auto* inner = new QVBoxLayout(_intervalBlock);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto* rule = new QHBoxLayout();
    rule->setContentsMargins(16, 0, 16, 0);
    rule->addWidget(ui::makeDivider(_intervalBlock));
    inner->addLayout(rule);
    inner->addSpacing(12);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(text(_texts, u"pages.profileDetails.form.autoUpdateInterval", QStringLiteral("Auto update interval")),
                              _intervalBlock),
                   1);
    _intervalText = new QLabel(_intervalBlock);
    _intervalText->setObjectName(QStringLiteral("intervalText"));
    // Keeps Qt from guessing the format and reading a translated text as rich text.
    _intervalText->setTextFormat(Qt::PlainText);
    row->addWidget(_intervalText);
    inner->addLayout(row);
    inner->addSpacing(4);
    _slider = new QSlider(Qt::Horizontal, _intervalBlock);
    _slider->setObjectName(QStringLiteral("intervalSlider"));
    _slider->setRange(0, kMaxIntervalHours);
    _slider->setSingleStep(1);
    // Page steps equal single steps, so a page key or a click in the groove also moves by one hour
    // rather than by QSlider's default of ten.
    _slider->setPageStep(1);
    _slider->setFocusPolicy(Qt::StrongFocus);
    _slider->installEventFilter(new ui::VerticalArrowsMoveFocus(_slider));
    // One place updates the readout, the tooltip and the accessible description, so they cannot
    // drift apart. For 24 the last two are the bare "24", while the readout is the translated
    // phrase, or also "24" when there are no translations.
    const auto showValue = [this](int hours) {
        _intervalText->setText(_texts ? zarvo::intervalText(*_texts, hours) : QString::number(hours));
        _slider->setToolTip(QString::number(hours));
        _slider->setAccessibleDescription(QString::number(hours));
    };
    connect(_slider, &QSlider::valueChanged, this, showValue);
    // The slider already stands at 0 and valueChanged fires only on a change, so the first readout
    // has to be set by hand.
    showValue(0);
    inner->addWidget(_slider);
    column->addWidget(_intervalBlock);
    _intervalReveal = new ui::HeightReveal(_intervalBlock, kIntervalAnimation);

    auto* add = new QPushButton(text(_texts, u"common.add", QStringLiteral("Add")), this);
    add->setObjectName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, &AddProfileManual::add);
    column->addWidget(add);
    column->addStretch(1);
}

// Reached only through the check box signal; the slider keeps its value while the block is hidden.
void AddProfileManual::showInterval(bool shown) { _intervalReveal->setShown(shown); }

void AddProfileManual::add() {
    // Both fields are validated before either result is looked at. Joining the calls with && would
    // skip the URL whenever the name fails, and the user would meet the errors one at a time.
    const bool nameValid = !_name->validate().has_value();
    const bool urlValid = !_url->validate().has_value();
    if (!nameValid || !urlValid) return;
    auto adder = _container.notifier(addProfileNotifierProvider);
    // The URL is trimmed, the name goes in as typed. The slider's hours are passed along with the
    // check box state even when automatic update is disabled. The task runs detached, so the
    // outcome reaches the user through the notifier's state and not through this call.
    startDetached(adder->addManual(_url->text().trimmed(), manualUserOverride(_name->text(), _disable->isChecked(), _slider->value())));
}

}  // namespace zarvo
