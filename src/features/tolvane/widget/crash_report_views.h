#pragma once

// The crash report views: the note on the home page about the start-up report, and the settings
// tile that sends a report by hand.

#include "core/state/container.h"
#include "features/common/widget/general_pref_tiles.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace zarvo {

namespace ui {
class ProgressRing;
}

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

// "Сообщить о проблеме": sends a report with the logs on a tap; busy until it ends, then tells how
// it went.
class ReportProblemTile final : public PrefTile {
    Q_OBJECT
public:
    explicit ReportProblemTile(state::Container& container, QWidget* parent = nullptr);
    bool busy() const { return _busy; }
    std::optional<QString> result() const { return _result; }

protected:
    void changeEvent(QEvent* event) override;
    void refresh() override;

private:
    void paintSendIcon();
    void start();
    void finish(std::optional<bool> sent);

    bool _busy = false;
    std::optional<QString> _result;
    QLabel* _sendIcon = nullptr;
    ui::ProgressRing* _spinner = nullptr;
};

}  // namespace zarvo
