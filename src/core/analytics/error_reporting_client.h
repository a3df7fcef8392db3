#pragma once

#include "core/analytics/report_event.h"
#include "core/state/providers.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

class ErrorReportingClient;

// Takes part in the client: called once when the client starts.
class ReportIntegration {
public:
    virtual ~ReportIntegration() = default;
    virtual void call(ErrorReportingClient& hub) = 0;
};

// Where finished events go.
class ReportTransport {
public:
    virtual ~ReportTransport() = default;
    virtual void send(const ReportEvent& event) = 0;
};

// Gives the event to send, or nothing to drop it.
using BeforeSend = std::function<QCoro::Task<std::optional<ReportEvent>>(ReportEvent event, ReportHint hint)>;

struct ReportOptions {
    // Where reports go; empty sends nothing.
    QString dsn;
    bool debug = false;
    QString serverName;
    bool attachThreads = true;
    double tracesSampleRate = 0.2;
    std::vector<std::shared_ptr<ReportIntegration>> integrations;
    BeforeSend beforeSend;
};

// The error-reporting client: events with the breadcrumbs before them, a before-send filter and
// integrations. This build has no network transport at all: the transport for any endpoint,
// the empty one included, sends nothing. Tests give a transport factory that records.
class ErrorReportingClient : public std::enable_shared_from_this<ErrorReportingClient> {
public:
    using TransportFactory = std::function<std::shared_ptr<ReportTransport>(const QString& dsn)>;
    static constexpr std::size_t maxBreadcrumbs = 100;

    explicit ErrorReportingClient(TransportFactory transportFactory = {});

    // Starts (again) with `options`: the integrations are called, the transport is made.
    QCoro::Task<std::expected<void, QString>> start(ReportOptions options);
    QCoro::Task<std::expected<void, QString>> close();
    bool isEnabled() const { return _enabled; }

    // Attaches the breadcrumbs so far and the stack trace, runs the before-send filter and hands
    // what it lets through to the transport. Nothing happens while the client is closed.
    QCoro::Task<> captureEvent(ReportEvent event, std::optional<QString> stackTrace, ReportHint hint);
    void addBreadcrumb(ReportBreadcrumb breadcrumb, ReportHint hint);

    const std::deque<ReportBreadcrumb>& breadcrumbs() const { return _breadcrumbs; }
    const QStringList& integrationNames() const { return _integrationNames; }
    void addIntegrationName(const QString& name);
    const ReportOptions& options() const { return _options; }

private:
    TransportFactory _transportFactory;
    ReportOptions _options;
    std::shared_ptr<ReportTransport> _transport;
    std::deque<ReportBreadcrumb> _breadcrumbs;
    QStringList _integrationNames;
    bool _enabled = false;
};

// The one client of the run (kept alive); tests override it with one that records.
extern const state::Provider<std::shared_ptr<ErrorReportingClient>> errorReportingClientProvider;

}  // namespace zarvo
