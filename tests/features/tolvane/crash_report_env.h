/*
 * Puts the allowed host, the service stack, the crash recorder and the stored key in place in that
 * order, as the later steps use what the earlier ones set up. Tests can then shape a case through
 * the marker file and the analytics setting. Teardown ends the stack before it resets the
 * recorder.
 */
#pragma once

// A connection stack with the crash recorder installed in its support folder, a key whose
// subscription address points at a loopback report server, and helpers for the marker.

#include "features/connection/connection_test_env.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/crash_server.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/notifier/zarvo_crash_report.h"

#include <QFile>

namespace zarvo::test {

class CrashReportTest : public ConnectionStackTest {
protected:
    std::vector<state::Override> moreOverrides() override {
        // Copies the fixture's endpoints when the provider is built, so they must be filled in
        // before the first read.
        return {tolvaneEndpointsProvider.overrideWith([this](state::Ref&) { return endpoints; })};
    }
    void SetUp() override {
        endpoints.policy.plainHttpHosts = {QStringLiteral("127.0.0.1")};
        ConnectionStackTest::SetUp();
        // A fatal failure in the base setup returns only from that function; without this check
        // the container would be used half built.
        if (HasFatalFailure()) return;
        support = container->read(appDirectoriesProvider).requireValue().baseDir;
        ZarvoCrash::install(support);
        ASSERT_TRUE(container->read(tolvaneServiceProvider)->files().saveKey(reports.subscription(QStringLiteral("/s")), {}).has_value());
    }
    void TearDown() override {
        ConnectionStackTest::TearDown();
        ZarvoCrash::reset();
    }
    void writeMarker(const QString& line) {
        QFile file(QDir(support).filePath(QString::fromLatin1(ZarvoCrash::kMarker)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line.toUtf8());
    }
    QString marker() {
        QFile file(QDir(support).filePath(QString::fromLatin1(ZarvoCrash::kMarker)));
        // A missing marker and an empty one both read as an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void consent(bool on) { ASSERT_TRUE(store->set(QStringLiteral("enable_analytics"), on).has_value()); }

    TolvaneEndpoints endpoints;
    CrashServer reports;
    QString support;
};

}  // namespace zarvo::test
