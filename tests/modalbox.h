#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Answers the next modal box when it appears, from the event loop it runs. The callback gets
// the box; it should press one of its buttons (or close it).
inline void whenBoxAppears(std::function<void(QMessageBox*)> answer, int timeoutMs = 10000)
{
    // Owned by the application: a wait that outlives the test still goes with it.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, started, timeoutMs] {
        *started += 10;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(box);
        } else if (*started > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
