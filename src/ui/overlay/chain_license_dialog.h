#pragma once

// The consent to a chained service's terms (WARP or Psiphon) before its first use: the service's
// sentence with links to its terms of service and privacy policy, reachable by pointer and by
// keyboard. Closes with true (agree) or false (decline).

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QHash>
#include <QUrl>

class QLabel;

namespace zarvo::ui {

class ChainLicenseDialog final : public DialogFrame {
    Q_OBJECT
public:
    enum class Service { warp, psiphon };

    ChainLicenseDialog(Service service, const Translations& texts, QWidget* parent = nullptr);

    // The link keys of a service, terms first, privacy second, and the page each one opens.
    static QStringList linkKeys(Service service);
    static QUrl linkAddress(const QString& key);

    // The invisible focus stop of the link key, and whether it has the focus.
    QWidget* focusStop(const QString& key) const { return _stops.value(key); }
    bool isFocused(const QString& key) const { return _focused.value(key); }
    QLabel* description() const { return _description; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void setFocused(const QString& key, bool focused);
    void render();

    Service _service;
    RichText _sentence;
    QHash<QString, QWidget*> _stops;
    QHash<QString, bool> _focused;
    QLabel* _description = nullptr;
};

}  // namespace zarvo::ui
