// Linked into the bench-only builds of the two entry points: ends the process as soon as a
// top-level window has finished its first paint, so the parent's clock measures exactly the
// start-up up to the first picture on the screen.
#include <unistd.h>
#include <QCoreApplication>
#include <QEvent>

namespace {

class FirstPaint : public QObject {
protected:
    // The first picture comes out of the window's expose or of a later update request; either
    // is delivered here at once, so a paint seen inside it has been finished on return.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (delivering_) {
            if (event->type() == QEvent::Paint) painted_ = true;
            return false;
        }
        if (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest) return false;
        delivering_ = true;
        QCoreApplication::sendEvent(watched, event);
        delivering_ = false;
        if (painted_) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            char line[32];
            const int n =
                std::snprintf(line, sizeof line, "%lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
            if (::write(1, line, static_cast<size_t>(n)) != n) ::_exit(1);
            ::_exit(0);
        }
        return true;
    }

private:
    bool delivering_ = false;
    bool painted_ = false;
};

void InstallProbe() {
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
