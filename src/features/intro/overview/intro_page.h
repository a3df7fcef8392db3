#pragma once

#include "core/localization/rich_text.h"
#include "core/state/container.h"
#include "features/intro/notifier/auto_region_selection.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zarvo {

class Translations;

namespace ui {
class ElidedLabel;
class ProgressRing;
}

// The first page of a new install: the language, the region and error reports, the terms and the
// source links, and Start, which marks the intro completed (the router then leaves the page). Its
// first showing in a run guesses the region and language (AutoRegionSelection).
class IntroPage final : public QWidget {
    Q_OBJECT
public:
    // The link keys: the terms line, the "Open Source" link and the "License" link.
    static const QStringList& linkKeys();

    IntroPage(state::Container& container, AutoRegionSelection::Deps regionDeps = AutoRegionSelection::defaultDeps(),
              QWidget* parent = nullptr);

    // Start: shows its progress and finishes the intro (`completeIntro`). A second press while
    // starting does nothing.
    QCoro::Task<> start();
    bool isStarting() const { return _starting; }

    // The address a link key opens.
    QUrl linkAddress(const QString& key) const;
    // The focus stop of a link key, and whether its link is highlighted (its stop has the focus).
    QWidget* focusStop(const QString& key) const { return _stops.value(key); }
    bool isHighlighted(const QString& key) const { return _highlighted.value(key); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void renderLinks();
    void renderStart();
    void placeStart();
    void open(const QString& key);
    void setHighlighted(const QString& key, bool on);

    state::Container& _container;
    std::shared_ptr<const Translations> _texts;
    bool _starting = false;
    QHash<QString, QWidget*> _stops;
    QHash<QString, bool> _highlighted;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QLabel* _logo = nullptr;
    ui::ElidedLabel* _banner = nullptr;
    QLabel* _terms = nullptr;
    QLabel* _info = nullptr;
    QPushButton* _start = nullptr;
    ui::ProgressRing* _spinner = nullptr;
    int _logoSide = 0;
};

}  // namespace zarvo
