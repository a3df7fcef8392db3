#pragma once

#include "core/state/container.h"
#include "features/proxy/notifier/show_ip_notifier.h"
#include "features/proxy/widget/tappable_text.h"
#include "features/proxy/widget/unknown_ip_text.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace zarvo {

class Translations;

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

}  // namespace zarvo
