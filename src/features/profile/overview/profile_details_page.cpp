/*
 * Shows one profile as an editable form that is built once, from the first value its holder
 * delivers. Edits travel one way: a widget signal calls setOverride() or setContent() on the
 * holder, the holder publishes a new state, and render() passes it to update(), which refreshes
 * just the derived displays. Translations arrive through a second subscription and may come before
 * or after the profile, so texts have fallbacks and retranslate() applies the last state again.
 * Saving validates the name, flushes the editor, then runs in a detached coroutine that may
 * outlive the page.
 */
#include "features/profile/overview/profile_details_page.h"

#include "core/localization/translations.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "core/state/view_subscription.h"
#include "features/profile/widget/json_editor/json_editor.h"
#include "ui/custom_text_form_field.h"
#include "ui/sliver_loading_body_placeholder.h"
#include "ui/widget/page_frame.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widget/height_reveal.h"
#include "ui/widget/vertical_arrows_move_focus.h"
#include "utils/byte_formatter.h"
#include "utils/date_time_formatter.h"
#include "utils/detached_task.h"
#include "utils/error_presenter.h"
#include "utils/json_depth.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zarvo {

namespace {

constexpr std::chrono::milliseconds kIntervalAnimation{300};
// Upper end of the interval slider: four days in one-hour steps. A longer stored interval is
// clamped to it for the slider's position.
constexpr int kMaxIntervalHours = 96;

// The label is created without text; its key is stored as a property for the tree walk in
// retranslate() to resolve. Labels added later therefore need another retranslate() call, which
// buildForm() makes at its end.
QLabel* keyed(QLabel* label, const char* key) {
    label->setProperty("textKey", QString::fromLatin1(key));
    return label;
}

// Plain text format is set because QLabel otherwise detects rich text by itself, and a URL or
// error message containing markup would be rendered instead of shown literally.
QLabel* plain(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

// The save: the holder answers; on success the page says so and is left, if it is still there.
QCoro::Task<> saveAndLeave(std::shared_ptr<ProfileDetailsNotifier> notifier, std::shared_ptr<ToastService> toasts,
                           QString savedText, QPointer<QWidget> page, std::function<void()> back) {
    // The notifier is a by-value parameter, so the coroutine frame keeps a share of it across the
    // wait even when the page has gone.
    auto saving = notifier->save();
    const bool saved = co_await saving;
    if (!saved) co_return;
    // The toast does not depend on the page: a save that ends after the user has left is still
    // reported. Leaving needs both a living page and a callback.
    toasts->showSuccessToast(savedText);
    if (page && back) back();
}

}  // namespace

// The depth check comes first and short-circuits, so text nested beyond the limit counts as not
// JSON even when it is well formed, and the parser never sees it. Empty text is not JSON either.
bool isJson(const QString& text) {
    const std::string utf8 = text.toStdString();
    return !jsonNestsDeeperThan(utf8) && nlohmann::json::accept(utf8);
}

// Splits hours into whole days and a remainder: 50 gives 50 / 24 = 2 days and 50 % 24 = 2 hours,
// while 23 stays in hours. Negative values are treated like 0.
QString intervalText(const Translations& texts, qint64 hours) {
    if (hours <= 0) return texts.common().auto_();
    if (hours < 24) return texts.common().interval().hour(hours);
    return texts.common().interval().day(hours / 24) + QLatin1Char(' ') + texts.common().interval().hour(hours % 24);
}

// Builds the fixed frame (title bar, loading and error views) and then subscribes. The form itself
// waits for the first profile value, because which blocks it has depends on the kind of profile.
ProfileDetailsPage::ProfileDetailsPage(state::Container& container, QString id, std::function<void()> back, QWidget* parent)
    : QWidget(parent), _container(container), _id(std::move(id)), _back(std::move(back)) {
    auto* column = ui::setUpPage(this, QStringLiteral("ProfileDetailsPage"));

    auto* bar = new QHBoxLayout();
    // Without a callback there is nowhere to return to, so the button is left out.
    if (_back) bar->addWidget(ui::makeBackButton(this, [this] { _back(); }));
    auto* title = keyed(new QLabel(this), "pages.profileDetails.title");
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    bar->addWidget(title, 1);
    _save = new QPushButton(this);
    _save->setObjectName(QStringLiteral("save"));
    _save->setProperty("textKey", QStringLiteral("common.save"));
    ui::setLiveIcon(_save, {QStringLiteral("check"), {}, QPalette::HighlightedText, 18});
    // Save stays hidden until there is a form to save; buildForm() shows it and update() decides
    // whether it is enabled.
    _save->setVisible(false);
    _save->setEnabled(false);
    connect(_save, &QPushButton::clicked, this, &ProfileDetailsPage::save);
    bar->addWidget(_save);
    column->addLayout(bar);

    // A stacked widget shows the first page added to it, so adding the loading view first makes it
    // the initial display.
    _body = new QStackedWidget(this);
    _loading = new SliverLoadingBodyPlaceholder(_body);
    _body->addWidget(_loading);
    _error = new QWidget(_body);
    _error->setObjectName(QStringLiteral("error"));
    auto* errorColumn = new QVBoxLayout(_error);
    errorColumn->addStretch(1);
    auto* errorIcon = new QLabel(_error);
    ui::setLiveIcon(errorIcon, {QStringLiteral("error"), {}, QPalette::WindowText, 48});
    errorIcon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon);
    _errorTitle = plain({}, _error, QStringLiteral("errorTitle"));
    _errorTitle->setAlignment(Qt::AlignCenter);
    _errorTitle->setProperty("role", QStringLiteral("title"));
    errorColumn->addWidget(_errorTitle);
    _errorText = plain({}, _error, QStringLiteral("errorText"));
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setWordWrap(true);
    errorColumn->addWidget(_errorText);
    errorColumn->addStretch(1);
    _body->addWidget(_error);
    column->addWidget(_body, 1);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // A translation state without a value is skipped, which keeps the texts already in use on
        // screen.
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });
    state::observe(this, container, profileDetailsNotifierProvider(_id),
                   [this](const auto&, const state::AsyncValue<ProfileDetailsState>& next) { render(next); });
}

// Child widgets are normally destroyed by the QWidget base destructor, after this class's own
// members. Deleting the editor here makes it go first. The pointer is null when no form was built
// or the content was not JSON, and deleting null does nothing.
ProfileDetailsPage::~ProfileDetailsPage() {
    // The editor reports its last edit before it goes (the holder is released a turn later).
    delete _jsonEditor.data();
}

// Null before the form is built, and for a profile whose content is edited in the plain text
// field.
json_editor::JsonEditor* ProfileDetailsPage::jsonEditor() const { return _jsonEditor.data(); }

// Checks in order: an error wins over a value, and having neither means loading. Just the first
// value builds widgets; later ones go to update(), so a state caused by typing does not rebuild
// the field being typed in.
void ProfileDetailsPage::render(const state::AsyncValue<ProfileDetailsState>& value) {
    if (const auto* error = value.errorOrNull()) {
        showError(*error);
        return;
    }
    const ProfileDetailsState* state = value.valueOrNull();
    if (!state) {
        _body->setCurrentWidget(_loading);
        _save->setVisible(false);
        return;
    }
    // Stored before the form is built because retranslate(), called at the end of buildForm(),
    // reads it, as do the edit callbacks through setOverride().
    _state = *state;
    if (!_content) buildForm(*state);
    update(*state);
}

// The title is a short translated message, while the line under it is the error's own text.
void ProfileDetailsPage::showError(const state::AsyncError& error) {
    _save->setVisible(false);
    const ErrorObject object(error);
    _errorTitle->setText(ErrorPresenter::presentShortError(object, textLookup(_texts)));
    _errorText->setText(object.toString());
    _body->setCurrentWidget(_error);
}

// Creates the widgets for this kind of profile and fills them from the state. A local profile gets
// no URL, automatic-update or subscription block, so the pointers to those widgets stay null and
// later code has to check them.
void ProfileDetailsPage::buildForm(const ProfileDetailsState& state) {
    const ProfileEntity& profile = state.profile;
    const UserOverride override = profile.userOverride().value_or(UserOverride{});
    auto* scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("details"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _content = new QWidget(scroll);
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(4, 4, 4, 4);
    _column->setSpacing(8);

    CustomTextFormField::Options name;
    // The user's own name wins over the profile's: with an override "Work" on a profile named
    // "Server 1", the field starts with "Work".
    name.initialValue = override.name.value_or(profile.name());
    name.label = _texts ? _texts->common().name() : QStringLiteral("Name");
    name.hint = _texts ? _texts->pages().profileDetails().form().nameHint() : QString();
    // setOverride() runs the inner lambda before it returns, so capturing the text by reference is
    // enough.
    name.onChanged = [this](const QString& text) { setOverride([&](UserOverride& o) { o.name = text; }); };
    // An empty optional means the name is valid; a returned string is the message to show, and it
    // makes save() stop.
    name.validator = [this](const QString& text) -> std::optional<QString> {
        if (!text.isEmpty()) return std::nullopt;
        return _texts ? _texts->pages().profileDetails().form().emptyName() : QStringLiteral("Name is required");
    };
    _name = new CustomTextFormField(std::move(name), _content);
    _name->setObjectName(QStringLiteral("name"));
    _column->addWidget(_name);

    const RemoteProfileEntity* remote = profile.asRemote();
    if (remote) {
        auto* caption = keyed(new QLabel(_content), "common.url");
        caption->setProperty("role", QStringLiteral("hint"));
        _column->addWidget(caption);
        auto* url = plain(remote->url, _content, QStringLiteral("url"));
        url->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        url->setWordWrap(true);
        _column->addWidget(url);
    }
    _column->addWidget(ui::makeDivider(_content));
    if (remote) _column->addWidget(makeAutoUpdateBlock(state));

    auto* lastUpdate = new QWidget(_content);
    lastUpdate->setObjectName(QStringLiteral("lastUpdate"));
    auto* tile = new QHBoxLayout(lastUpdate);
    tile->setContentsMargins(0, 4, 0, 4);
    auto* icon = new QLabel(lastUpdate);
    ui::setLiveIcon(icon, {QStringLiteral("update")});
    tile->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(keyed(new QLabel(lastUpdate), "pages.profileDetails.lastUpdate"));
    auto* when = plain(DateTimeFormatter::format(profile.lastUpdate()), lastUpdate, QStringLiteral("lastUpdateTime"));
    when->setProperty("role", QStringLiteral("hint"));
    texts->addWidget(when);
    tile->addLayout(texts, 1);
    _column->addWidget(lastUpdate);

    if (remote && remote->subInfo) {
        _column->addWidget(ui::makeDivider(_content));
        _column->addWidget(makeSubscriptionBlock(*remote->subInfo));
    }
    _column->addWidget(ui::makeDivider(_content));
    _column->addWidget(makeEditorBox(state.configContent));

    // The content is handed over after its layout is in place, as QScrollArea requires for the
    // widget to be sized and shown properly.
    scroll->setWidget(_content);
    _body->addWidget(scroll);
    _body->setCurrentWidget(scroll);
    _save->setVisible(true);
    // The keyed labels just created are still blank, so the tree is translated again here; this
    // has no effect while no translations have arrived.
    retranslate();
}

// Used for remote profiles. Initial values are set before the signals are connected, because
// otherwise filling in the controls would reach the holder as user edits.
QWidget* ProfileDetailsPage::makeAutoUpdateBlock(const ProfileDetailsState& state) {
    const RemoteProfileEntity* remote = state.profile.asRemote();
    const UserOverride override = state.profile.userOverride().value_or(UserOverride{});
    auto* block = new QWidget(_content);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    _autoUpdateOff = new QCheckBox(block);
    _autoUpdateOff->setObjectName(QStringLiteral("disableAutoUpdate"));
    _autoUpdateOff->setProperty("textKey", QStringLiteral("pages.profileDetails.form.disableAutoUpdate"));
    _autoUpdateOff->setChecked(override.isAutoUpdateDisable);
    connect(_autoUpdateOff, &QCheckBox::toggled, this, [this](bool off) {
        setOverride([&](UserOverride& o) { o.isAutoUpdateDisable = off; });
    });
    column->addWidget(_autoUpdateOff);

    _intervalBlock = new QWidget(block);
    _intervalBlock->setObjectName(QStringLiteral("intervalBlock"));
    auto* inner = new QVBoxLayout(_intervalBlock);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(ui::makeDivider(_intervalBlock));
    auto* row = new QHBoxLayout();
    row->addWidget(keyed(new QLabel(_intervalBlock), "pages.profileDetails.form.autoUpdateInterval"), 1);
    _intervalText = plain({}, _intervalBlock, QStringLiteral("intervalText"));
    row->addWidget(_intervalText);
    inner->addLayout(row);
    auto* sliderRow = new QHBoxLayout();
    _slider = new QSlider(Qt::Horizontal, _intervalBlock);
    _slider->setObjectName(QStringLiteral("intervalSlider"));
    _slider->setRange(0, kMaxIntervalHours);
    _slider->setSingleStep(1);
    // Qt's default page step is 10; with 1, Page Up, Page Down and a click on the groove also move
    // by a single hour.
    _slider->setPageStep(1);
    _slider->setFocusPolicy(Qt::StrongFocus);
    // The interval from the profile's own options, cut to whole hours: 90 minutes becomes 1. A
    // profile without options counts as 0.
    const qint64 own = remote && remote->options ? qint64(std::chrono::duration_cast<std::chrono::hours>(
                                                               remote->options->updateInterval).count())
                                                 : 0;
    // The override wins over the profile's own interval, and the result is clamped to the slider's
    // range, so 120 hours puts the handle at 96. The stored value is untouched until the slider
    // moves, since the signal is connected below.
    _slider->setValue(int(std::clamp<qint64>(override.updateInterval.value_or(own), 0, kMaxIntervalHours)));
    _slider->installEventFilter(new ui::VerticalArrowsMoveFocus(_slider));
    connect(_slider, &QSlider::valueChanged, this, [this](int hours) {
        setOverride([&](UserOverride& o) { o.updateInterval = hours; });
    });
    sliderRow->addWidget(_slider, 1);
    _sliderValue = plain({}, _intervalBlock, QStringLiteral("sliderValue"));
    sliderRow->addWidget(_sliderValue);
    inner->addLayout(sliderRow);
    inner->addWidget(ui::makeDivider(_intervalBlock));
    column->addWidget(_intervalBlock);
    _intervalReveal = new ui::HeightReveal(_intervalBlock, kIntervalAnimation);
    // The first display is not animated: the block takes its proper state at once, and later
    // changes in update() are animated.
    showInterval(!override.isAutoUpdateDisable, false);
    return block;
}

QWidget* ProfileDetailsPage::makeSubscriptionBlock(const SubscriptionInfo& info) {
    auto* block = new QWidget(_content);
    block->setObjectName(QStringLiteral("subscription"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Adds one icon and its figure to a row. There is no visible caption, so the translated label
    // becomes the tooltip and the accessible name. The lambda captures locals by reference and is
    // used solely while the block is built.
    auto run = [&](QHBoxLayout* row, const QString& icon, const QString& value, const char* labelKey) {
        auto* glyph = new QLabel(block);
        ui::setLiveIcon(glyph, {icon, {}, QPalette::WindowText, 16});
        const QString label = _texts ? ui::textAt(*_texts, QString::fromLatin1(labelKey)) : QString();
        glyph->setAccessibleName(label);
        glyph->setToolTip(label);
        row->addWidget(glyph);
        row->addWidget(plain(QLatin1Char(' ') + value, block));
    };
    auto* first = new QHBoxLayout();
    run(first, QStringLiteral("arrow_upward"), ByteFormatter::size(info.upload), "components.subscriptionInfo.upload");
    first->addSpacing(20);
    run(first, QStringLiteral("arrow_downward"), ByteFormatter::size(info.download), "components.subscriptionInfo.download");
    first->addSpacing(20);
    run(first, QStringLiteral("data_usage"), ByteFormatter::size(info.total), "components.subscriptionInfo.total");
    first->addStretch(1);
    column->addLayout(first);
    auto* second = new QHBoxLayout();
    run(second, QStringLiteral("event"), DateTimeFormatter::format(info.expire), "components.subscriptionInfo.expireDate");
    second->addStretch(1);
    column->addLayout(second);
    return block;
}

// Chooses the editor by content: the tree editor when the text parses into a model, else a plain
// text field. Exactly one of the two editor pointers is set afterwards.
QWidget* ProfileDetailsPage::makeEditorBox(const QString& content) {
    _editorBox = new QWidget(_content);
    _editorBox->setObjectName(QStringLiteral("editorBox"));
    auto* box = new QVBoxLayout(_editorBox);
    box->setContentsMargins(0, 0, 0, 0);
    // Decoded once, straight into the editor's model; text that is not JSON gets a plain field.
    if (auto model = json_editor::JsonTreeModel::fromText(content)) {
        // The holder outlives the editor by a turn; the report reaches it through the container.
        state::Container* container = &_container;
        // The id is copied for the callback, which uses neither the page nor its members and can
        // therefore still run while the page is being destroyed.
        const QString id = _id;
        _jsonEditor = new json_editor::JsonEditor(std::move(model), [container, id](const json_editor::Json& value) {
            // Two-space indentation. The replace handler substitutes invalid UTF-8 with the
            // replacement character; the default strict handler would throw out of the callback.
            const auto text = value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            container->notifier(profileDetailsNotifierProvider(id))->setContent(QString::fromStdString(text));
        }, _editorBox);
        box->addWidget(_jsonEditor);
    } else {
        _plainEditor = new QPlainTextEdit(_editorBox);
        _plainEditor->setObjectName(QStringLiteral("configText"));
        _plainEditor->setFrameShape(QFrame::NoFrame);
        // Filled before the signal is connected, so loading the text does not count as an edit and
        // Save stays disabled.
        _plainEditor->setPlainText(content);
        connect(_plainEditor, &QPlainTextEdit::textChanged, this, [this] {
            _container.notifier(profileDetailsNotifierProvider(_id))->setContent(_plainEditor->toPlainText());
        });
        box->addWidget(_plainEditor);
    }
    // The box sits in a scroll area and needs a height of its own: 70 percent of the window, at
    // least 200. A window 1000 high gives 700; one 250 high would give 175 and gets 200.
    _editorBox->setFixedHeight(std::max(200, int(window()->height() * 0.7)));
    return _editorBox;
}

// Refreshes what is derived from the state and leaves the name field, checkbox, slider and editor
// alone. They are the source of the edits, and writing back to them could move the cursor or send
// the edit round again.
void ProfileDetailsPage::update(const ProfileDetailsState& state) {
    _save->setEnabled(!state.loadingState && state.isDetailsChanged);
    // The interval label exists just for remote profiles, so this one check also covers the
    // slider's value label and the reveal used below.
    if (!_intervalText) return;
    const UserOverride override = state.profile.userOverride().value_or(UserOverride{});
    if (_texts) _intervalText->setText(intervalText(*_texts, override.updateInterval.value_or(0)));
    _sliderValue->setText(QString::number(override.updateInterval.value_or(0)));
    showInterval(!override.isAutoUpdateDisable, true);
}

void ProfileDetailsPage::showInterval(bool visible, bool animate) {
    if (!_intervalReveal) return;
    _intervalReveal->setShown(visible, animate);
}

// Starts from the override in the last state received, applies one change and sends the whole
// override back, so the fields that were not touched keep their values. Before the first state it
// does nothing.
void ProfileDetailsPage::setOverride(const std::function<void(UserOverride&)>& change) {
    if (!_state) return;
    UserOverride override = _state->profile.userOverride().value_or(UserOverride{});
    change(override);
    _container.notifier(profileDetailsNotifierProvider(_id))->setUserOverride(std::move(override));
}

// The steps depend on their order: the name is checked before anything is sent, and the editor is
// flushed before the holder saves, as an edit still waiting for its delay would otherwise be
// missing from the stored configuration.
void ProfileDetailsPage::save() {
    if (!_state || !_name) return;
    // A result from validate() is an error message, so having one ends the save.
    if (_name->validate()) return;
    if (_jsonEditor) {
        // A pending edit is handed over first; text that does not decode is not stored: the page
        // stays with the editor showing it as invalid.
        _jsonEditor->flushPendingChange();
        if (_jsonEditor->invalidText()) return;
    }
    auto notifier = _container.notifier(profileDetailsNotifierProvider(_id));
    // Looked up now because the page, and with it the translations it holds, may be gone when the
    // save ends.
    const QString saved = _texts ? _texts->pages().profiles().msg().save().success() : QString();
    // The coroutine gets copies of the callback and services plus a guarded pointer to the page,
    // so nothing it uses later depends on the page still existing.
    startDetached(saveAndLeave(std::move(notifier), _container.read(toastServiceProvider), saved, QPointer<QWidget>(this), _back));
}

// The editor's height follows the window and not the page, so it is computed again here with the
// same formula as when the box was made.
void ProfileDetailsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_editorBox) _editorBox->setFixedHeight(std::max(200, int(window()->height() * 0.7)));
}

// Runs when translations arrive and again after the form is built, whichever comes last. The name
// field takes its label and hint through its own call, and update() rewrites the interval, whose
// text is composed from a number and so has no key.
void ProfileDetailsPage::retranslate() {
    if (!_texts) return;
    ui::retranslateTree(this, *_texts);
    if (_name) _name->setTexts(_texts->common().name(), _texts->pages().profileDetails().form().nameHint());
    if (_state) update(*_state);
}

}  // namespace zarvo
