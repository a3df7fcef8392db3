#include "features/route_rules/overview/rule_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/route_rules/widget/setting_checkbox.h"
#include "features/route_rules/widget/setting_divider.h"
#include "features/route_rules/widget/setting_generic_list.h"
#include "features/route_rules/widget/setting_radio.h"
#include "features/route_rules/widget/setting_row.h"
#include "features/route_rules/widget/setting_text.h"
#include "features/route_rules/widget/tinted_button.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/page_frame.h"
#include "utils/detached_task.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zarvo {

namespace {

const QString kOutboundNames[] = {QStringLiteral("proxy"), QStringLiteral("direct"), QStringLiteral("direct_with_fragment"),
                                  QStringLiteral("block")};
const QString kNetworkNames[] = {QStringLiteral("all"), QStringLiteral("tcp"), QStringLiteral("udp")};

QHash<QString, QString> hashOf(const TextMap& map) {
    QHash<QString, QString> out;
    for (const auto& [key, text] : map) out.insert(key, text);
    return out;
}

QStringList listOf(const google::protobuf::RepeatedPtrField<std::string>& values) {
    QStringList out;
    out.reserve(values.size());
    for (const std::string& v : values) out << QString::fromStdString(v);
    return out;
}

// The list of a list field of the rule.
QStringList listField(const config::Rule& rule, RuleEnum field) {
    switch (field) {
        case RuleEnum::ruleSet: return listOf(rule.rule_set());
        case RuleEnum::packageName: return listOf(rule.package_name());
        case RuleEnum::processName: return listOf(rule.process_name());
        case RuleEnum::processPath: return listOf(rule.process_path());
        case RuleEnum::portRange: return listOf(rule.port_range());
        case RuleEnum::sourcePortRange: return listOf(rule.source_port_range());
        case RuleEnum::ipCidr: return listOf(rule.ip_cidr());
        case RuleEnum::sourceIpCidr: return listOf(rule.source_ip_cidr());
        case RuleEnum::domain: return listOf(rule.domain());
        case RuleEnum::domainSuffix: return listOf(rule.domain_suffix());
        case RuleEnum::domainKeyword: return listOf(rule.domain_keyword());
        case RuleEnum::domainRegex: return listOf(rule.domain_regex());
        default: return {};
    }
}

QToolButton* barButton(QWidget* page, const QString& name, const QString& icon) {
    auto* button = new QToolButton(page);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    ui::setLiveIcon(button, {.name = icon, .disabledOpacity = 0.38});
    return button;
}

QLabel* pageTitle(QWidget* page) {
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    return title;
}

// The rows of the rule page, in order: a field, or a divider (with its title key, if any).
struct RowPlan {
    std::optional<RuleEnum> field;
    bool tunDivider = false;
};
constexpr std::optional<RuleEnum> kDivider = std::nullopt;
const RowPlan kRows[] = {
    {RuleEnum::name, false},          {RuleEnum::outbound, false},      {kDivider, false},
    {RuleEnum::ruleSet, false},       {kDivider, true},                 {RuleEnum::processName, false},
    {RuleEnum::processPath, false},   {kDivider, false},                {RuleEnum::network, false},
    {RuleEnum::portRange, false},     {RuleEnum::sourcePortRange, false}, {RuleEnum::protocol, false},
    {kDivider, false},                {RuleEnum::ipCidr, false},        {RuleEnum::sourceIpCidr, false},
    {kDivider, false},                {RuleEnum::domain, false},        {RuleEnum::domainSuffix, false},
    {RuleEnum::domainKeyword, false}, {RuleEnum::domainRegex, false},
};

}  // namespace

QString orderIdParam(const RuleOrderId& orderId) {
    return orderId ? QString::number(*orderId) : QStringLiteral("new");
}

RuleOrderId orderIdFromParam(const QString& param) {
    bool ok = false;
    const int value = param.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<RuleEnum> ruleEnumFromParam(const QString& param) {
    for (const RuleEnum field : kRuleEnumValues)
        if (ruleEnumName(field) == param) return field;
    return std::nullopt;
}

bool isRuleListField(RuleEnum field) {
    switch (field) {
        case RuleEnum::ruleSet:
        case RuleEnum::packageName:
        case RuleEnum::processName:
        case RuleEnum::processPath:
        case RuleEnum::portRange:
        case RuleEnum::sourcePortRange:
        case RuleEnum::ipCidr:
        case RuleEnum::sourceIpCidr:
        case RuleEnum::domain:
        case RuleEnum::domainSuffix:
        case RuleEnum::domainKeyword:
        case RuleEnum::domainRegex: return true;
        default: return false;
    }
}

// ---- rule page -----------------------------------------------------------------------------------

RulePage::RulePage(state::Container& container, RuleOrderId orderId, RuleEditorNavigation nav, QWidget* parent)
    : QWidget(parent), _container(container), _orderId(orderId), _nav(std::move(nav)) {
    auto* column = ui::setUpPage(this, QStringLiteral("RulePage"));
    column->setContentsMargins(0, 12, 0, 0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 0);
    if (_nav.back) bar->addWidget(ui::makeBackButton(this, _nav.back));
    _title = pageTitle(this);
    bar->addWidget(_title, 1);
    _save = barButton(this, QStringLiteral("saveRule"), QStringLiteral("check"));
    _save->setEnabled(false);
    connect(_save, &QToolButton::clicked, this, &RulePage::save);
    bar->addWidget(_save);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ruleRows"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 16);
    rows->setSpacing(0);
    for (const RowPlan& plan : kRows) {
        QWidget* row = nullptr;
        if (!plan.field) {
            row = plan.tunDivider ? new SettingDivider(QStringLiteral(" "), body) : new SettingDivider(body);
            if (plan.tunDivider) {
                _tunDivider = row;
                _tunDividerTitle = row->findChild<QLabel*>(QStringLiteral("dividerTitle"));
            }
        } else {
            const RuleEnum field = *plan.field;
            SettingRow* fieldRow = nullptr;
            if (field == RuleEnum::name) {
                auto* text = new SettingText(container, QString(), body);
                text->onChanged = [this](QString value) { notifier()->update(RuleEnum::name, value); };
                fieldRow = text;
            } else if (field == RuleEnum::outbound || field == RuleEnum::network) {
                const bool outbound = field == RuleEnum::outbound;
                QStringList options;
                if (outbound)
                    for (const QString& n : kOutboundNames) options << n;
                else
                    for (const QString& n : kNetworkNames) options << n;
                auto* radio = new SettingRadio(container, QString(), options, outbound ? kOutboundNames[1] : kNetworkNames[0], body);
                radio->onChanged = [this, field, options](QString value) {
                    const int number = int(options.indexOf(value));
                    if (number >= 0) notifier()->update(field, RuleChoice{number});
                };
                fieldRow = radio;
            } else if (field == RuleEnum::protocol) {
                auto* box = new SettingCheckbox(container, QString(), body);
                box->onChanged = [this](QStringList values) {
                    RuleChoices choices;
                    for (const QString& v : values) {
                        config::Protocol p{};
                        if (config::Protocol_Parse(v.toStdString(), &p)) choices.numbers << int(p);
                    }
                    notifier()->update(RuleEnum::protocol, choices);
                };
                fieldRow = box;
            } else {
                auto* list = new SettingGenericList(QString(), field == RuleEnum::ruleSet, body);
                connect(list, &QPushButton::clicked, this, [this, field] { openList(field); });
                fieldRow = list;
            }
            fieldRow->setObjectName(QStringLiteral("row.") + ruleEnumName(field));
            _fieldRows[field] = fieldRow;
            row = fieldRow;
        }
        rows->addWidget(row);
        _rows.push_back(row);
    }
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retitle();
        if (_rule) render(*_rule);
    });
    state::observe(this, container, ruleNotifierProvider(orderId), [this](const auto&, const config::Rule& rule) {
        _rule = rule;
        render(rule);
    });
    state::observe(this, container, isRuleEditedProvider(orderId), [this](const auto&, bool edited) { _save->setEnabled(edited); });
}

std::shared_ptr<RuleNotifier> RulePage::notifier() const { return _container.notifier(ruleNotifierProvider(_orderId)); }

SettingRow* RulePage::rowOf(RuleEnum field) const {
    const auto found = _fieldRows.find(field);
    return found == _fieldRows.end() ? nullptr : found->second;
}

void RulePage::retitle() {
    if (!_texts) return;
    const auto& rule = _texts->pages().settings().routing().routeRule().rule();
    _title->setText(rule.title());
    _save->setAccessibleName(ui::textAt(*_texts, u"common.save"));
    if (_tunDividerTitle) _tunDividerTitle->setText(rule.onlyTunMode());
    for (const auto& [field, row] : _fieldRows) row->setTitle(presentRuleField(field, *_texts));
}

void RulePage::render(const config::Rule& rule) {
    if (!_texts) return;
    const auto& texts = _texts->pages().settings().routing().routeRule().rule();
    const QString empty = ui::textAt(*_texts, u"common.empty", QStringLiteral("Empty"));
    for (const auto& [field, row] : _fieldRows) {
        switch (field) {
            case RuleEnum::name:
                static_cast<SettingText*>(row)->setValue(QString::fromStdString(rule.name()), empty);
                break;
            case RuleEnum::outbound:
                static_cast<SettingRadio*>(row)->setValue(
                    QString::fromStdString(config::Outbound_Name(rule.has_outbound() ? rule.outbound() : config::proxy)),
                    hashOf(texts.outbound()));
                break;
            case RuleEnum::network:
                static_cast<SettingRadio*>(row)->setValue(
                    QString::fromStdString(config::Network_Name(rule.has_network() ? rule.network() : config::all)),
                    hashOf(texts.network()));
                break;
            case RuleEnum::protocol: {
                QStringList names;
                for (const int p : rule.protocol()) names << QString::fromStdString(config::Protocol_Name(config::Protocol(p)));
                static_cast<SettingCheckbox*>(row)->setValues(names, hashOf(texts.protocol()), empty);
                break;
            }
            default: static_cast<SettingGenericList*>(row)->setValues(listField(rule, field)); break;
        }
    }
}

void RulePage::openList(RuleEnum field) {
    if (_nav.goNamed)
        _nav.goNamed(QStringLiteral("genericList"),
                     {{QStringLiteral("orderId"), orderIdParam(_orderId)}, {QStringLiteral("ruleEnum"), ruleEnumName(field)}});
}

void RulePage::save() {
    if (!_save->isEnabled()) return;
    if (const auto saved = notifier()->save(); !saved) return;
    if (isVisible() && _nav.back) _nav.back();
}

// ---- list editor ---------------------------------------------------------------------------------

QRect GenericListDelegate::removeArea(const QRect& row, Qt::LayoutDirection direction) {
    const int x = direction == Qt::RightToLeft ? row.left() + 8 : row.right() - 8 - kButtonWidth + 1;
    return {x, row.top() + (row.height() - kButtonWidth) / 2, kButtonWidth, kButtonWidth};
}

QRect GenericListDelegate::textArea(const QRect& row, Qt::LayoutDirection direction) {
    const QRect remove = removeArea(row, direction);
    return direction == Qt::RightToLeft ? QRect(QPoint(remove.right() + 8, row.top()), QPoint(row.right() - 16, row.bottom()))
                                        : QRect(QPoint(row.left() + 16, row.top()), QPoint(remove.left() - 8, row.bottom()));
}

double GenericListDelegate::marqueeOffset(qint64 elapsedMs, double overflow) {
    if (overflow <= 0) return 0;
    constexpr double pause = 2000;
    const double travel = overflow / 30.0 * 1000.0;
    const double period = 2 * (pause + travel);
    double t = std::fmod(double(elapsedMs), period);
    if (t < pause) return 0;
    t -= pause;
    if (t < travel) return overflow * t / travel;
    t -= travel;
    if (t < pause) return overflow;
    t -= pause;
    return overflow * (1.0 - t / travel);
}

QSize GenericListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 300, kRowHeight};
}

void GenericListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QPalette& palette = option.palette;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor hover = palette.color(QPalette::WindowText);
        hover.setAlpha(option.state & QStyle::State_HasFocus ? 28 : 14);
        painter->fillRect(option.rect, hover);
    }
    const QRect text = textArea(option.rect, option.direction);
    const QString value = index.data().toString();
    QFont font = option.font;
    font.setPixelSize(16);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::WindowText));
    const int width = QFontMetrics(font).horizontalAdvance(value);
    // Written left to right, whatever the layout direction.
    painter->setClipRect(text);
    const double offset = marqueeOffset(_elapsed, double(width - text.width()));
    painter->drawText(QRectF(text.left() - offset, text.top(), std::max(width, text.width()), text.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, value);
    painter->setClipping(false);
    ui::Icons::icon(QStringLiteral("remove_circle_outline"), palette.color(QPalette::WindowText), 24)
        .paint(painter, QRect(removeArea(option.rect, option.direction).center() - QPoint(11, 11), QSize(24, 24)));
    painter->restore();
}

GenericListPage::GenericListPage(state::Container& container, RuleOrderId orderId, RuleEnum field, std::function<void()> back,
                                 QWidget* parent)
    : QWidget(parent), _container(container), _orderId(orderId), _field(field) {
    auto* column = ui::setUpPage(this, QStringLiteral("GenericListPage"));
    column->setContentsMargins(0, 12, 0, 0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 0);
    if (back) bar->addWidget(ui::makeBackButton(this, back));
    _title = pageTitle(this);
    bar->addWidget(_title, 1);
    _clear = barButton(this, QStringLiteral("clearList"), QStringLiteral("delete_sweep"));
    connect(_clear, &QToolButton::clicked, this, &GenericListPage::clearList);
    bar->addWidget(_clear);
    column->addLayout(bar);

    _model = new QStringListModel(this);
    _delegate = new GenericListDelegate(this);
    // Room below the last value for the floating button (the margins are the view's own).
    class ValuesView final : public QListView {
    public:
        explicit ValuesView(QWidget* parent) : QListView(parent) { setViewportMargins(0, 0, 0, 88); }
    };
    _list = new ValuesView(this);
    _list->setObjectName(QStringLiteral("values"));
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->viewport()->setAutoFillBackground(false);
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    column->addWidget(_list, 1);

    _add = new TintedButton(this);
    _add->setObjectName(QStringLiteral("addValue"));
    _add->setProperty("role", QStringLiteral("fab"));
    _add->setIconSize(QSize(24, 24));
    connect(_add, &QPushButton::clicked, this, &GenericListPage::addNewValue);

    // The moving texts: one clock for every row, ticking only while a row's text is too wide.
    _clock.start();
    _marquee.setInterval(33);
    connect(&_marquee, &QTimer::timeout, this, &GenericListPage::tick);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        _title->setText(presentRuleField(_field, *_texts));
        _clear->setAccessibleName(_texts->pages().settings().routing().routeRule().genericList().clearList());
        render(_model->stringList());
    });
    state::observe(this, container, genericListNotifierProvider({orderId, field}),
                   [this](const auto&, const QStringList& values) { render(values); });
}

std::shared_ptr<GenericListNotifier> GenericListPage::notifier() const {
    return _container.notifier(genericListNotifierProvider({_orderId, _field}));
}

std::function<std::optional<QString>(QString)> GenericListPage::validator() const {
    if (!_texts) return {};
    const auto check = ruleFieldValidator(_field, *_texts);
    if (!check) return {};
    return [check = *check](QString text) { return check(text); };
}

void GenericListPage::render(const QStringList& values) {
    if (_model->stringList() != values) _model->setStringList(values);
    _clear->setEnabled(!values.isEmpty());
    const bool wide = values.isEmpty();
    static_cast<TintedButton*>(_add)->setIconName(QStringLiteral("add"));
    const QString label = _texts ? _texts->pages().settings().routing().routeRule().genericList().addNew() : QString();
    _add->setText(wide ? label : QString());
    _add->setAccessibleName(label);
    _add->setProperty("wide", wide);
    placeAddButton();
    tick();
}

void GenericListPage::placeAddButton() {
    const QSize size = _add->text().isEmpty() ? QSize(56, 56) : QSize(_add->sizeHint().width() + 16, 56);
    _add->resize(size);
    const int x = isRightToLeft() ? 16 : width() - 16 - size.width();
    _add->move(x, height() - 16 - size.height());
    _add->raise();
}

void GenericListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
    tick();
}

void GenericListPage::tick() {
    // Repaint only while a shown row's text is wider than its space.
    bool moving = false;
    const QFontMetrics metrics([this] {
        QFont f = _list->font();
        f.setPixelSize(16);
        return f;
    }());
    const QRect viewport = _list->viewport()->rect();
    for (QModelIndex at = _list->indexAt(viewport.topLeft()); at.isValid(); at = at.siblingAtRow(at.row() + 1)) {
        const QRect row = _list->visualRect(at);
        if (row.top() > viewport.bottom()) break;
        if (metrics.horizontalAdvance(at.data().toString()) > GenericListDelegate::textArea(row, _list->layoutDirection()).width()) {
            moving = true;
            break;
        }
    }
    if (moving) {
        _delegate->setElapsed(_clock.elapsed());
        _list->viewport()->update();
        if (!_marquee.isActive()) _marquee.start();
    } else {
        _marquee.stop();
        _clock.restart();
    }
}

bool GenericListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = _list->indexAt(pos);
        if (!index.isValid()) return false;
        if (GenericListDelegate::removeArea(_list->visualRect(index), _list->layoutDirection()).contains(pos))
            removeValue(index.row());
        else
            editValue(index.row());
        return true;
    }
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = _list->currentIndex();
        if (!current.isValid()) return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            editValue(current.row());
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            removeValue(current.row());
            return true;
        }
    }
    if (watched == _list->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Wheel)) tick();
    return QWidget::eventFilter(watched, event);
}

void GenericListPage::addNewValue() {
    if (!_texts) return;
    auto ask = [](state::Container& c, QString title, std::function<std::optional<QString>(QString)> check,
                  std::pair<RuleOrderId, RuleEnum> key, QPointer<GenericListPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showSettingText(title, check, QString());
        const std::optional<QString> text = co_await asked;
        if (text && page) c.notifier(genericListNotifierProvider(key))->add(*text);
    };
    startDetached(ask(_container, _texts->pages().settings().routing().routeRule().genericList().addNew(), validator(),
                      {_orderId, _field}, QPointer<GenericListPage>(this)));
}

void GenericListPage::editValue(int index) {
    if (!_texts || index < 0 || index >= _model->rowCount()) return;
    auto ask = [](state::Container& c, QString title, std::function<std::optional<QString>(QString)> check, QString value,
                  int at, std::pair<RuleOrderId, RuleEnum> key, QPointer<GenericListPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showSettingText(title, check, value);
        const std::optional<QString> text = co_await asked;
        if (text && page) c.notifier(genericListNotifierProvider(key))->update(at, *text);
    };
    startDetached(ask(_container, _texts->pages().settings().routing().routeRule().genericList().update(), validator(),
                      _model->stringList().at(index), index, {_orderId, _field}, QPointer<GenericListPage>(this)));
}

void GenericListPage::removeValue(int index) {
    if (index < 0 || index >= _model->rowCount()) return;
    notifier()->remove(index);
}

void GenericListPage::clearList() {
    if (!_texts || _model->rowCount() == 0) return;
    const auto& texts = _texts->pages().settings().routing().routeRule().genericList();
    auto ask = [](state::Container& c, QString title, QString message, std::pair<RuleOrderId, RuleEnum> key,
                  QPointer<GenericListPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showConfirmation(title, message);
        const bool confirmed = co_await asked;
        if (confirmed && page) c.notifier(genericListNotifierProvider(key))->reset();
    };
    startDetached(ask(_container, texts.clearList(), texts.clearListMsg(), {_orderId, _field}, QPointer<GenericListPage>(this)));
}

}  // namespace zarvo
