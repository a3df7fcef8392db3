#pragma once

#include "core/state/providers.h"

#include <QObject>
#include <QString>

#include <memory>

namespace zarvo {

// The links the app is opened with: the one on the first process's command line and those that
// later processes hand over through the single-instance channel.
class AppLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Publishes a link (ignored when empty).
    void deliver(const QString& link);
    // The last link delivered, if any; a new listener starts from it.
    const QString& latest() const { return _latest; }

signals:
    void linkReceived(const QString& link);

private:
    QString _latest;
};

// The app's incoming links; the start-up overrides it with the one fed by the command line and the
// single-instance channel. The router's state listens to every delivery.
extern const state::Provider<std::shared_ptr<AppLinks>> appLinksSourceProvider;

// The first argument that is an address of one of the app's link schemes, if any.
QString linkFromArguments(const QStringList& arguments);

}  // namespace zarvo
