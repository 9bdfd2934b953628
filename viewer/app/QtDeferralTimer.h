#pragma once
// The track-bar deferral's timer as a single-shot QTimer.

#include <QObject>
#include <QTimer>
#include <functional>

#include "viewer/app/DeferralTimer.h"

namespace quadrel {

class QtDeferralTimer final : public QObject, public DeferralTimer {
    Q_OBJECT

public:
    explicit QtDeferralTimer(QObject* parent = nullptr);
    void Restart(int32_t milliseconds) override;
    void Stop() override;

    // Called when the timer expires.
    std::function<void()> OnFired;

private:
    QTimer timer_;
};

}  // namespace quadrel
