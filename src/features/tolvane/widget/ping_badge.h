#pragma once

#include "features/tolvane/country/country_texts.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace zarvo {

// The colour of a delay: muted before a measurement, green below 150, orange below 400, the error
// colour from 400 (no answer included).
QColor pingColor(const QPalette& palette, int ms);

// A delay as a pill: signal bars and the delay's text in the delay's colour.
class PingBadge final : public QWidget {
    Q_OBJECT
public:
    PingBadge(int ms, bool compact, QWidget* parent = nullptr);
    void setDelay(int ms);
    int delay() const { return _ms; }
    QString text() const { return pingText(_ms); }
    int level() const { return signalLevel(_ms); }
    QColor color() const { return pingColor(palette(), _ms); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont textFont() const;
    int _ms;
    bool _compact;
};

}  // namespace zarvo
