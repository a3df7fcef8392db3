#pragma once

// The note on the home page about the start-up crash report.

#include "core/state/container.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace zarvo {

// Follows the start-up report: while it is under way with something pending, once it was sent,
// and once it failed; nothing otherwise, taking no room.
class CrashReportBanner final : public QWidget {
    Q_OBJECT
public:
    explicit CrashReportBanner(state::Container& container, QWidget* parent = nullptr);
    // The text shown; empty while the banner is hidden.
    QString text() const;

private:
    void present(const QString& text);

    QLabel* _text = nullptr;
};

}  // namespace zarvo
