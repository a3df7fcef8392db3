#pragma once

#include "core/state/providers.h"
#include "ui/widget/long_press.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace zarvo {

class Translations;

// Whether the exit address shows in clear. One flag serves every address view; it outlives the
// last of them by 20 seconds, so an address revealed a moment ago is still revealed when a view
// comes back, and hidden again after a longer absence.
class ShowIpNotifier final : public state::Notifier<bool> {
public:
    static constexpr std::chrono::seconds kKeepAlive{20};
    bool build(state::Ref& ref) override;
    // Flips the flag; revealing gives a medium haptic tap.
    void toggle();
};

extern const state::NotifierProvider<ShowIpNotifier> showIpProvider;

// A text on one line, cut with an ellipsis, in a rounded area that reacts to a tap (click, Enter
// or Space) and to a long press (held for half a second, or the context-menu request).
class TappableText : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongPress{500};

    explicit TappableText(QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    void setOnLongPress(std::function<void()> onLongPress) { _onLongPress = std::move(onLongPress); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The text drawn, its cross-fade partner and how far the fade has gone (1 = only `text`).
    virtual QString currentText() const = 0;
    virtual QString fadingText() const { return {}; }
    virtual double fadeProgress() const { return 1.0; }
    // The direction the text runs in; by default that of its first letter.
    virtual Qt::LayoutDirection textDirection() const { return Qt::LayoutDirectionAuto; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void()> _onTap;
    std::function<void()> _onLongPress;
    ui::LongPress _hold;
};

// The exit address, obscured until tapped; a tap flips the shared reveal flag, a long press runs
// the given action. The two forms cross-fade over 200 ms.
class IPText final : public TappableText {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFade{200};

    IPText(state::Container& container, const QString& address, std::function<void()> onLongPress, QWidget* parent = nullptr);
    void setAddress(const QString& address);
    QString address() const { return _address; }
    bool revealed() const { return _revealed; }
    // The form on screen: the address or its obscured form.
    QString shownText() const { return currentText(); }
    void setTexts(const Translations& texts);

protected:
    QString currentText() const override;
    QString fadingText() const override;
    double fadeProgress() const override { return _progress; }
    // An address reads left to right in every language: its groups keep their order.
    Qt::LayoutDirection textDirection() const override { return Qt::LeftToRight; }

private:
    void display(bool revealed, bool animate);
    void announce();

    state::Container& _container;
    QString _address;
    bool _revealed = false;
    double _progress = 1.0;
    QVariantAnimation* _fade = nullptr;
    QString _addressName = QStringLiteral("IP address");
    QString _hiddenName = QStringLiteral("Hidden");
};

// Stands in for a missing exit address: a text with a tap action.
class UnknownIPText final : public TappableText {
    Q_OBJECT
public:
    UnknownIPText(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setAccessibleText(const QString& name) { setAccessibleName(name); }

protected:
    QString currentText() const override { return _text; }

private:
    QString _text;
};

}  // namespace zarvo
