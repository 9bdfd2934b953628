/*
 * Runs a single-shot countdown that each Restart begins anew, so OnFired comes once, after the
 * last Restart has run out.
 */
#include "viewer/app/QtDeferralTimer.h"

namespace quadrel {

QtDeferralTimer::QtDeferralTimer(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnFired) {
            OnFired();
        }
    });
}

void QtDeferralTimer::Restart(int32_t milliseconds)
{
    timer_.start(milliseconds);
}

void QtDeferralTimer::Stop()
{
    timer_.stop();
}

}  // namespace quadrel
