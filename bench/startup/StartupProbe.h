#pragma once

// What both start-up probes (wQiv's first window, an empty Qt window) report, measured alike:
// the milliseconds from the moment the bench started the process (WQIV_STARTUP_T0, the steady
// clock's nanoseconds, which every process of the machine shares) until the event loop's first
// turn after the window's first paint. The probe then ends at once (tearing down is not
// start-up).

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace startup_probe {

inline void report()
{
    const long long t0 = qEnvironmentVariable("WQIV_STARTUP_T0").toLongLong();
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    std::printf("%.3f\n", double(now - t0) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, &report);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace startup_probe
