#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QSocketNotifier;

namespace platform {

// Turns the signals that ask a program to end (SIGTERM from a desktop that
// logs out, SIGINT from a terminal, SIGHUP when the terminal goes) into a
// call on the main thread, so that the application ends through its normal
// termination. The handlers are in place while the object lives; one object
// at a time.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    static const std::vector<int>& signalNumbers();
    bool isInstalled() const { return installed_; }

signals:
    // On the main thread, once per signal that arrived.
    void received(int signalNumber);

private:
    void drain();

    QPointer<QSocketNotifier> notifier_;
    bool installed_ = false;
};

} // namespace platform
